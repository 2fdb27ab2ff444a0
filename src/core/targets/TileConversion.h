#pragma once

#include "core/targets/Target.h"
#include "core/targets/TargetTiles.h"
#include "core/targets/TilePlanning.h"

#include "image/Bitmap.h"

#include <string>
#include <vector>

namespace palcut::core {

// A conversion of a picture's tiles for a target, as palcut-cli tiles and
// the window's Save for Target make it.
struct TileConversionRequest {
    TilePlanRequest plan{};
    bool flips = true;  // use the flips the target has
    int baseTile = 0;  // the number of the first stored tile
};

struct TileConversion {
    // The plan, its tiles planned by form (planTileForms); the forms are let
    // go once the tiles are arranged, which hold each distinct one.
    PlannedTiles planned;
    ArrangedTiles arranged;
    // For people: two sheet colours that become one on the target, pixels
    // of the area past its last whole tiles.
    std::vector<std::string> warnings;
};

// Plans the tiles (planTileForms) and arranges them (arrangeTiles), the base
// palette the plan's. Throws TargetError as those do, and for a base tile
// past the numbers the target's map names.
TileConversion convertTiles(const image::Bitmap& picture, const Target& target, const TileConversionRequest& request);

// "312 unique tiles (41 by flipping) · 6 sub-palettes (optimal)": the
// tiles stored, the tiles more that would be stored without flips
// (ArrangedTiles::savedByFlips; left out where the conversion has no flips),
// and the planned count, "(at least 5 needed)" where it is not proven the
// fewest.
std::string conversionSummary(const TileConversion& conversion);

// How a grid tile is stored: the first of its tile, or a repeat of one
// stored before it, as it is or flipped.
enum class TileMark { First, Repeat, FlippedRepeat };

// The mark of grid tile `index` (reading order).
TileMark tileMark(const ArrangedTiles& arranged, int index);

}  // namespace palcut::core
