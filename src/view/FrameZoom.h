#pragma once

#include "CoreTypes.h"
#include "ViewZoom.h"

#include <optional>

namespace palcut::view {

// A zoom level and the scroll position to show it at.
struct ZoomedView {
    int zoom = 1;
    Point scroll;
    friend bool operator==(const ZoomedView&, const ZoomedView&) = default;
};

// Zoom to Frame: the largest zoom level at which the frame, with its border,
// fits a visible area of `width` × `height` view pixels (1× when it fits at
// none), and the scroll position that puts the frame in the middle of the
// area. The scroll bars keep that position within their range, so a frame by
// the picture's edge stays in view, off the middle. A frame without pixels has
// nothing to zoom to.
std::optional<ZoomedView> zoomToFrame(Rect frame, int width, int height);

// The point of the visible area `view` (the scroll position and the area's
// size) that zooming with the keys keeps in place: the frame's centre when
// the frame is in view, or the point of the area nearest to it when only part
// of the frame is, so the frame stays in view; otherwise the area's centre.
// `frame` is the frame's rectangle in view pixels, before the zoom.
Point keyZoomAnchor(ViewRect view, ViewRect frame);

}  // namespace palcut::view
