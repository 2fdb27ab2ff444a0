/*
 * Works out where the view goes when it zooms. zoomToFrame() picks a level by testing the frame
 * with its border against the area, then scrolls so that the scaled frame is centred.
 * keyZoomAnchor() picks the point to hold still, from rectangles already in view pixels.
 */
#include "FrameZoom.h"

#include "FloorDiv.h"

#include <algorithm>

namespace palcut::view {

namespace {

// From 2× on the border lies one view pixel outside the framed pixels.
bool fits(long long pixels, int zoom, int room)
{
    const long long border = zoom > 1 ? 2 : 0;
    return pixels * zoom + border <= room;
}

int centred(int start, int length, int room)
{
    // Rounds down also when the frame is smaller than the area: start 10, length 4 and room 9 give
    // 10 - 3 = 7.
    return int(start + floorDiv(static_cast<long long>(length) - room, 2));
}

// The middle of [start, start + length), kept within [lo, lo + size).
int nearestMiddle(int start, int length, int lo, int size)
{
    return std::clamp(int(start + length / 2), lo, lo + size - 1);
}

}  // namespace

std::optional<ZoomedView> zoomToFrame(Rect frame, int width, int height)
{
    if (frame.empty())
        return std::nullopt;
    int zoom = ZoomLevels.front();
    // The last level that fits wins, so the levels must ascend.
    for (const int level : ZoomLevels)
        if (fits(frame.width, level, width) && fits(frame.height, level, height))
            zoom = level;
    const ViewRect r = ViewScale(zoom).toView(frame);
    return ZoomedView{zoom, {centred(r.left, r.width, width), centred(r.top, r.height, height)}};
}

Point keyZoomAnchor(ViewRect view, ViewRect frame)
{
    const Point middle{(view.width - 1) / 2, (view.height - 1) / 2};
    const long long viewRight = static_cast<long long>(view.left) + view.width;
    const long long viewBottom = static_cast<long long>(view.top) + view.height;
    const bool inView = frame.width > 0 && frame.height > 0 && view.width > 0 && view.height > 0 &&
        frame.left<viewRight&& static_cast<long long>(frame.left) + frame.width> view.left &&
        frame.top<viewBottom&& static_cast<long long>(frame.top) + frame.height> view.top;
    if (!inView)
        return middle;
    // Only reached with a view of at least one pixel each way, which the clamp in nearestMiddle()
    // needs.
    return {nearestMiddle(frame.left, frame.width, view.left, view.width) - view.left,
            nearestMiddle(frame.top, frame.height, view.top, view.height) - view.top};
}

}  // namespace palcut::view
