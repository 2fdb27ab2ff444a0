#pragma once

#include "CoreTypes.h"

namespace palcut::view {

// The frame spanned from the anchor to a point: left/top the smaller coordinate,
// width/height |delta| + 1, so both pixels lie inside it at opposite corners.
// Nothing is clamped; coordinates may be negative.
Rect setSelection(Point anchor, Point to);

enum class ArrowKey { None, Left, Up, Right, Down };

// One key-down: an arrow moves the frame by one pixel; with Ctrl, right/down grow
// it by one without limit and left/up shrink it by one, stopping at 0. Any other
// key leaves it as it is.
Rect applyKey(Rect frame, ArrowKey key, bool ctrl);

// The frame's new top-left when the point grabbed at `grab` (frame coordinates)
// is dragged to `pointer` (frame coordinates of the frame's current position):
// the grabbed point stays under the pointer.
Point dragFrame(Point topLeft, Point grab, Point pointer);

}  // namespace palcut::view
