#pragma once

#include "bmp/Bitmap.h"
#include "core/ColorMatch.h"
#include "core/Geometry.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace palcut::cli {

// Recognises a tile whose pixels have the same colours, at the same places, as
// a tile seen before: such a tile would be written as the same file. Tiles must
// lie wholly inside the picture.
class TileDeduplicator {
public:
    // `firstEntries` gives the lowest entry of each index's colour.
    TileDeduplicator(const bmp::Bitmap& picture, const core::FirstEntryMap& firstEntries);

    // True when an earlier tile had the same size and colours; otherwise the
    // tile is remembered and false returned.
    bool isRepeat(core::Rect tile);

private:
    std::uint64_t hashOf(core::Rect tile) const;
    bool sameColours(core::Rect a, core::Rect b) const;

    const bmp::Bitmap& picture_;
    // Each index as the first entry of its colour: equal colours, equal numbers.
    core::FirstEntryMap colourOf_{};
    std::unordered_map<std::uint64_t, std::vector<core::Rect>> seen_;
};

}  // namespace palcut::cli
