#pragma once

#include "core/palette/PaletteTable.h"
#include "core/plan/PalettePlan.h"

#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace palcut::core {

// The plan as JSON for scripts and other tools:
//   {"palettes": [[sheet index, ...], ...], "colors": [[[r, g, b], ...], ...],
//    "pieces": [{"x", "y", "w", "h"} or {"name"} with "palette", ...],
//    "optimal": true|false, "lowerBound": M}
// the sub-palettes entry by entry as sheet indices and as the colours of
// `table`, each piece's sub-palette by its place in "palettes". One piece a
// line.
std::string planJson(const PalettePlan& plan, const PlanPieces& pieces, const PaletteTable& table);

// The same text handed to `out` in parts, in order: a sheet of tiles has
// hundreds of thousands, whose lines are made on several threads in blocks
// of a few thousand.
void writePlanJson(const PalettePlan& plan, const PlanPieces& pieces, const PaletteTable& table,
                   const std::function<void(std::string_view)>& out);

}  // namespace palcut::core
