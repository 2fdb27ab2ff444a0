#pragma once

#include "core/files/DataSheet.h"
#include "core/Geometry.h"
#include "core/Limits.h"
#include "core/regions/RegionList.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace palcut::core {

// Where a frame's pixels go in the cell it is drawn in, when that is not
// the frame itself: a frame of an animation of steady cells, or one trimmed.
struct FrameCell {
    Rect inCell;  // "spriteSourceSize": the pixels' place in the cell
    int width = 0;  // "sourceSize"
    int height = 0;
};

// One region as the data file lists it.
struct DataFrame {
    std::string fileName;  // the written file's name, as fileNamesOf gives it
    Rect rect;  // in the sheet
    // The sheet index behind each entry of the written file's palette, in
    // order; left out of the file when not known.
    std::optional<std::vector<int>> palette;
    // For a tile left out as a repeat: the file of the tile it repeats.
    std::optional<std::string> sameAs{};

    // As a frame of a sprite set:
    std::optional<FrameCell> cell{};  // written "trimmed": true
    std::optional<Pivot> anchor{};  // normalised to the cell
    std::optional<float> duration{};  // milliseconds
    std::optional<int> subPalette{};  // its sub-palette in a plan of several
    std::optional<int> paletteStart{};  // the atlas entry its palette starts at
    std::string members{};  // carried over as the file read had them, comma-separated
};

// An animation as the data file lists it: its frames by file name, in the
// order they play forward, and by their places in the file.
struct DataAnimation {
    std::string name;
    std::vector<std::string> frames;
    long long from = 0;
    long long to = 0;
    std::string direction;  // "forward", "reverse" or "pingpong"
};

// What a sprite set's data file holds beyond its frames: its animations,
// both as PixiJS reads them (the top-level "animations") and in a pixel
// editor's layout (meta.frameTags, frames by their places), which Phaser's
// and Godot's importers read; and what the file it came from held that
// palcut does not own, carried over as it was.
struct DataFileSets {
    std::vector<DataAnimation> animations;
    std::vector<std::string> otherAnimations;  // members of "animations", as written
    std::vector<std::string> otherTags;  // elements of meta.frameTags, as written
    std::string metaMembers;  // comma-separated
    std::string topMembers;
};

// The data file of the regions in the layout texture packers write and game
// engines read ("JSON hash"): "frames" maps each file name, in the regions'
// order, to its rectangle in the sheet (so the file is also an atlas of the
// sheet), "meta" describes the sheet. What palcut alone knows goes in a
// "palcut" object of each frame, which engines pass over. One frame a line.
std::string dataFileText(std::span<const DataFrame> frames, const DataSheet& sheet);
// The same with the sprite set's fields: a frame's "duration", "anchor" and
// cell, the animations, and the members carried over.
std::string dataFileText(std::span<const DataFrame> frames, const DataSheet& sheet, const DataFileSets& sets);

// Where a text goes, part by part, in order.
using TextParts = std::function<void(std::string_view)>;

// The same text handed to `out` in parts of some tens of KiB, so that a
// large one is never whole in memory. Throws as dataFileText does: for the
// sheet's name before any part is handed out, for a frame's name (which
// RegionExport's frames have checked) where it comes.
void writeDataFileText(std::span<const DataFrame> frames, const DataSheet& sheet, const DataFileSets& sets,
                       const TextParts& out);

// The largest data file readDataFileText reads: far more than the most
// regions a sheet may hold need, and little enough to be read whole.
inline constexpr std::uint64_t MaxDataFileBytes = std::uint64_t(256) << 20;

// The text of the data file at `path` (a regular file, fs::InputFile::open),
// read whole, with room past its end for readDataFile's parser to read it
// where it lies. Throws RegionError for a file of more than
// MaxDataFileBytes, before any of it is read, or when memory runs out, and
// the file errors of fs::InputFile.
std::string readDataFileText(const std::string& path);

// What the regions of a data file must fit.
struct DataFileLimits {
    int width = 0;  // of the picture
    int height = 0;
    std::string extension;  // of the files written, for names without one (see fileNameOf)
    std::string folder;  // the output folder (see fileNamesOf)
    long long maxRegions = DefaultMaxTiles;
};

// The regions of a data file, named by their files (fileNamesOf), in the
// file's order. Three layouts are read: "frames" as an object of file names
// (the hash layout, as dataFileText writes it), "frames" as an array of
// objects with a "filename" (the array layout), and a pixel editor's
// "meta"."slices", each slice's "name" with the "bounds" of its first key;
// slices, when there are any, are the regions rather than the frames (which
// are then the editor's animation frames). Throws RegionError when the text
// is not JSON (naming the line and column), is none of the layouts, has a
// rectangle that is negative, empty or outside the picture (naming every one
// outside), a name that fileNamesOf refuses or that appears twice, and
// TooManyRegions (a RegionError) for more regions than limits.maxRegions
// (counted as they are read: those past the limit take no memory); also for
// nesting deeper than 64 levels, or when memory runs out. Text from readDataFileText is read where it lies; other text may be
// copied first.
std::vector<NamedRegion> readDataFile(const std::string& text, const DataFileLimits& limits);

}  // namespace palcut::core
