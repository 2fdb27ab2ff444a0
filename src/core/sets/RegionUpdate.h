#pragma once

#include "core/Geometry.h"
#include "core/regions/RegionList.h"
#include "core/sprites/Background.h"
#include "image/Bitmap.h"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace palcut::core {

// The regions of a data file matched to the sprites found in the sheet
// again, after the artist changed it.
struct RegionUpdate {
    // The file's regions in their order, each that followed its sprite at
    // the sprite's box now, then a region for each new sprite.
    std::vector<NamedRegion> regions;
    std::vector<std::size_t> moved;  // those that followed their sprite elsewhere
    std::vector<std::size_t> added;  // the new ones
    std::vector<std::size_t> leftOnBackground;  // those that hold only background now, kept as they were
};

// Matches `sprites` (findSprites' boxes of the picture, in reading order) to
// the regions; names, pivots and durations stay with their region.
//
// A region that holds a sprite and that no sprite crosses the edge of still
// frames what it framed: it stays as it is, with the sprites inside it. The
// other regions and sprites are matched greedily by how much they overlap
// (intersection over union, largest first); of pairs that overlap alike,
// one whose sprite has the size and colours of the region's file when it
// was written (`palettes`, its "palcut"."palette" of sheet indices, empty
// when not known) goes first. A region left on background then takes a
// sprite of its size and colours that overlaps no region, the nearest,
// which is its sprite moved away. Greedy rather than an optimal assignment:
// the sprites of a sheet overlap few regions each, so the pairs are few and
// sorting them is as fast as finding the sprites, where an optimal
// assignment of 20,000 regions would cost far more, and the two differ only
// where a sprite overlaps two regions alike.
//
// A matched region takes its sprite's box. A sprite left over is a new
// region named "<base>_<n>", n past the highest number of a region named so
// in the file (never the name of a region taken out since), zero-padded as
// wide as theirs.
RegionUpdate updateRegions(const image::Bitmap& picture, const Background& background,
                           std::vector<NamedRegion> regions, std::span<const std::vector<int>> palettes,
                           std::span<const Rect> sprites, std::string_view base);

}  // namespace palcut::core
