#pragma once

#include "core/Geometry.h"
#include "core/PaletteTable.h"
#include "core/ColorMatch.h"
#include "core/TileGrid.h"
#include "core/TileLayout.h"

namespace palcut::view {

// The view draws and reads out what core describes: the picture's geometry,
// its palette table and the tile grid, by the names core gives them.
using core::ColorFlags;
using core::NoEntry;
using core::PaletteEntry;
using core::PaletteSize;
using core::PaletteTable;
using core::Point;
using core::Rect;
using core::TileGrid;
using core::TileLayout;

}  // namespace palcut::view
