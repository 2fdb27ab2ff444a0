#pragma once

#include "CoreTypes.h"
#include "ViewZoom.h"

namespace palcut::view {

// The scroll position after a key has moved or resized the frame from
// `before` to `after` (view rectangles), with `view` the visible part of the
// picture area. When the frame was in view and an edge that moved outward has
// just left the view, the view scrolls just far enough to show that edge
// again. A frame out of view that the key moves or resizes, and leaves out of
// view, is brought into
// the middle of the view (its left or top edge to the view's, where it is
// larger), so that the frame being changed is never lost; otherwise the view
// stays.
Point followFrame(ViewRect view, ViewRect before, ViewRect after);

// How far the view scrolls at one tick while a band or a frame drag holds the
// pointer at `pointer`, a position relative to the visible area of `width` ×
// `height`: nothing while the pointer is inside it, otherwise towards the
// pointer, faster the further out it is.
Point autoScrollStep(Point pointer, int width, int height);

// The scroll position after one auto-scroll tick from `view` (the visible
// part of the area) with the pointer at `pointer`: moved by autoScrollStep,
// but not past the picture's own extent (`extent`, in view pixels), so that a
// band held beyond the picture's edge does not drag the view on into the empty
// area the band itself adds; a view already past it is not pulled back.
Point autoScrolled(ViewRect view, Point pointer, Point extent);

// The interval between two auto-scroll ticks, in milliseconds.
inline constexpr int AutoScrollInterval = 30;

}  // namespace palcut::view
