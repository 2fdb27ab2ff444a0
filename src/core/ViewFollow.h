#pragma once

#include "Geometry.h"
#include "ViewZoom.h"

namespace palcut::core {

// The scroll position after a key has moved or resized the frame from
// `before` to `after` (view rectangles), with `view` the visible part of the
// picture area. When the frame was in view and an edge that moved outward has
// just left the view, the view scrolls just far enough to show that edge
// again; otherwise it stays, so a frame the user has scrolled away from does
// not pull the view back.
Point followFrame(ViewRect view, ViewRect before, ViewRect after);

// How far the view scrolls at one tick while a band or a frame drag holds the
// pointer at `pointer`, a position relative to the visible area of `width` ×
// `height`: nothing while the pointer is inside it, otherwise towards the
// pointer, faster the further out it is.
Point autoScrollStep(Point pointer, int width, int height);

// The interval between two auto-scroll ticks, in milliseconds.
inline constexpr int AutoScrollInterval = 30;

}  // namespace palcut::core
