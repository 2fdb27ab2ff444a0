#pragma once

#include "ColorAnalysis.h"
#include "PaletteTable.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace palcut::core {

// Output bits per pixel from the analysis's bit depth: 1 → 1; 2..4 → 4; else 8.
int outputBitsPerPixel(int bitDepth);

// A palettised bitmap of the region at `bitsPerPixel` whose colour table is the
// default table of that depth with entries 0..N-1 replaced by `palette`, and
// whose alpha table is `alpha` (the opacity of those entries; opaque where it
// ends). A pixel of a palette colour at its opacity gets that colour's first
// index among 0..N-1; any other pixel the index of the nearest colour of the
// whole table (squared distance of red, green, blue and opacity, ties to the
// lowest index).
image::Bitmap convertRegion(const Region& region, int bitsPerPixel, std::span<const PaletteEntry> palette,
                            std::span<const std::uint8_t> alpha = {});

// What "Save Image" writes: the region with the compact palette of the used
// entries, at the depth chosen from `bitDepth`. `keptFirst`, a table index,
// puts the lowest entry of its colour at entry 0 whether or not the region
// uses it, as planOutput does for the same choice: when it does not, the
// palette grows by one and the depth follows the count. `alpha` is the
// table's opacity (the picture's image::Bitmap::alpha()); the written entries
// carry theirs, in written order.
image::Bitmap outputBitmap(const Region& region, const ColorFlags& used, int bitDepth, const PaletteTable& table,
                           std::optional<int> keptFirst = std::nullopt, std::span<const std::uint8_t> alpha = {});

}  // namespace palcut::core
