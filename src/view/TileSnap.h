#pragma once

#include "CoreTypes.h"
#include "Selection.h"

namespace palcut::view {

// The frame a rubber band spans over a tile grid: whole tiles, from the tile
// of the anchor to the tile of `to`. A pixel belongs to the tile whose step
// (the tile and the spacing after it) holds it; left of and above the grid's
// offset, and past the picture, the steps go on, so the frame may cover tiles
// the grid does not have.
Rect tileBand(const TileLayout& layout, Point anchor, Point to);

// The whole tiles of the grid that hold the frame's pixels: from the tile of
// its top-left pixel to the tile of its bottom-right one (for an empty frame,
// the tile of its corner). A frame on the grid is its own.
Rect onTiles(Rect frame, const TileLayout& layout);

// One key-down with Shift over a tile grid: an arrow moves the frame by one
// tile step; with Ctrl, right/down grow it by one step and left/up shrink it
// by one, stopping at 0. Any other key leaves it as it is.
Rect tileStep(Rect frame, ArrowKey key, bool ctrl, const TileLayout& layout);

// What one key-down does to the frame.
struct FrameKeyPress {
    ArrowKey arrow = ArrowKey::None;
    bool escape = false;
    bool ctrl = false;
    bool shift = false;
};

// Escape empties the frame where it is, so that the next press anywhere
// starts a new band. With a tile grid shown (`tiles` not null), Shift + an
// arrow steps by tiles (tileStep), from a frame off the grid first bringing
// it onto the tiles that hold it (onTiles); otherwise Shift is ignored and the arrows
// act as applyKey.
Rect frameAfterKey(Rect frame, const FrameKeyPress& key, const TileLayout* tiles);

}  // namespace palcut::view
