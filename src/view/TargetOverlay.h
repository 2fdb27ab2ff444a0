#pragma once

#include "CoreTypes.h"
#include "DeviceScale.h"
#include "RegionOutlines.h"

#include "core/targets/TileConversion.h"

#include <optional>
#include <vector>

namespace palcut::view {

// A grid of tiles converted for a console target, as the picture shows it:
// where the grid lies, each tile's sub-palette and how it is stored, and the
// tile that breaks the target, if one does.
struct TargetMarks {
    Point origin{};  // the grid's top-left pixel in the picture
    int tileWidth = 8;
    int tileHeight = 8;
    int columns = 0;
    int rows = 0;
    std::vector<int> palettes{};  // each tile's sub-palette, reading order; empty: none shown
    std::vector<core::TileMark> marks{};  // each tile's, reading order
    std::optional<Point> broken{};  // its grid column and row
};

// The marks of a conversion whose grid's top-left pixel is `origin`, or,
// with none (the tiles do not fit), of the broken tile alone.
TargetMarks targetMarks(const core::Target& target, Point origin, const core::TileConversion* conversion,
                        std::optional<Point> broken);

// What the marks put on the device pixels of `visible`: each tile's
// sub-palette number in a label at its top-left corner, where the label fits
// in the tile's block; a square at the bottom-right corner of each repeat,
// one list for plain repeats and one for flipped ones, a quarter of the
// block's smaller side (at least 2 device pixels); and around the broken
// tile a ring `ring` device pixels wide along the inside of its block, so
// that it shows also where tiles touch.
struct TargetOverlay {
    std::vector<RegionLabel> labels;
    std::vector<DeviceRect> repeats;
    std::vector<DeviceRect> flippedRepeats;
    std::vector<DeviceRect> broken;
};
TargetOverlay targetOverlay(const TargetMarks& marks, const DeviceScale& scale, DeviceRect visible,
                            const LabelFont& font, long long ring);

}  // namespace palcut::view
