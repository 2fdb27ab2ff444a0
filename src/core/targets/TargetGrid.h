#pragma once

#include "core/targets/Target.h"
#include "core/tiles/TileLayout.h"

#include <vector>

namespace palcut::core {

// The targets a tile grid can be set to: those of a tile size of their own,
// as the grid's tiles must be the target's.
std::vector<const Target*> gridTargets();

// The settings as a grid with a target has them: the target's tiles from the
// area's top-left corner, as palcut-cli tiles cuts them (its tile size, no
// offset, no spacing), so that the grid shows the tiles that are converted.
// A name that is not one of gridTargets is no target. Settings without one
// are left as they are.
TileSettings onTargetGrid(TileSettings settings);

}  // namespace palcut::core
