#pragma once

#include "core/Geometry.h"

#include "image/Bitmap.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace palcut::core {

// The picture that a conversion's files show.
struct RebuiltTiles {
    // 8 bits a pixel, each the sheet index the files give it; the colour
    // table holds the JSON's colours at the indices it names, black elsewhere.
    image::Bitmap picture;
    Point origin{};  // where the grid lay in the sheet
};

// The bytes of one file beside PREFIX.json, named by its extension ("chr",
// "map", "attr" or "pal"), which must be exactly `length` bytes long: the
// reader refuses another length before it reads any.
using TargetFileReader = std::function<std::vector<std::uint8_t>(std::string_view extension, std::uint64_t length)>;

// Reads the data back through the target table, as the console would: the
// map entries from the .map (and .attr) file, each tile from the .chr file,
// flipped as its entry says, each entry through its sub-palette to a sheet
// index (entry 0 through sub-palette 0's where the hardware shows one colour
// for all); the .pal file must hold the JSON's colours at the target's
// precision, and the JSON's map must be the files'. The generic target's map
// is the JSON's. Every count is checked against its cap and every file's
// length against the counts before anything is allocated or read. Throws
// TargetError naming what does not fit (a key, a map entry, a file), and
// what `read` throws.
RebuiltTiles rebuildTiles(std::string_view json, const TargetFileReader& read);

// The largest PREFIX.json read: the JSON of the largest sheet, 16384 x 16384
// pixels in 8 x 8 tiles, a map entry a line, is about a quarter of it.
inline constexpr std::uint64_t MaxTargetJsonBytes = std::uint64_t(1) << 30;

// Reads PREFIX.json at `jsonPath` (a name ending in ".json") and the files
// beside it named PREFIX.chr and so on, never names the JSON holds. Throws
// TargetError, and the file errors of fs::InputFile.
RebuiltTiles rebuildTilesFrom(const std::string& jsonPath);

// The paths rebuildTilesFrom may read: `jsonPath` and the files beside it.
std::vector<std::string> rebuildInputs(const std::string& jsonPath);

}  // namespace palcut::core
