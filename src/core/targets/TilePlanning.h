#pragma once

#include "core/Geometry.h"
#include "core/plan/PalettePlan.h"
#include "core/targets/Target.h"
#include "core/targets/TargetTiles.h"

#include "image/Bitmap.h"

#include <chrono>
#include <optional>

namespace palcut::core {

// How the tiles of a picture are planned for a target.
struct TilePlanRequest {
    // The part of the picture cut into tiles from its top-left corner; none:
    // the whole picture.
    std::optional<Rect> area{};
    // The kept-first colour's index (0-255); none: as keptFirstOf chooses.
    std::optional<int> first{};
    PlanMode mode = PlanMode::Pack;
    // At most this many sub-palettes; the target's own limit holds anyway.
    std::optional<int> maxPalettes{};
    // The number of the first sub-palette: those from it on are the plan's.
    int basePalette = 0;
    std::chrono::duration<double> budget{1.0};
};

// The colour kept first, at entry 0 of every sub-palette: `first` when given;
// otherwise, where the target shows entry 0 of every sub-palette as one
// colour (transparent or shared), the picture's top-left pixel's, as Find
// Sprites takes the background; otherwise none.
std::optional<int> keptFirstOf(const image::Bitmap& picture, const Target& target, std::optional<int> first);

// The whole tiles of the area (pixels past the last whole column or row of
// tiles are left out), their sub-palettes planned by core/plan with the
// target's colours and sub-palettes, each tile a piece (on the NES each 16 x
// 16 block, as its attribute table gives a block one sub-palette), and each
// pixel as its entry in its tile's sub-palette: the first of its colour.
// Throws TargetError for an 8-bit picture it is not, an area not inside the
// picture or holding no whole tile, a base palette past the target's, a tile
// (or NES block) of more colours than a sub-palette holds and a pixel whose
// colour its sub-palette lacks (naming the first such tile by grid and
// pixel position), and with the plan's reason where it cannot be made in
// the sub-palettes there are (the count needed and the tiles that need it)
// or, for PlanMode::Sheet, a tile takes colours from two banks.
PlannedTiles planTiles(const image::Bitmap& picture, const Target& target, const TilePlanRequest& request);

// The same plan with the tiles given by form (PlannedTiles::formOf) rather
// than entry by entry, for arrangeTiles to take as they are.
PlannedTiles planTileForms(const image::Bitmap& picture, const Target& target, const TilePlanRequest& request);

}  // namespace palcut::core
