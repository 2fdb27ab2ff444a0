#include "ViewZoom.h"

#include "FloorDiv.h"

#include <algorithm>

namespace palcut::view {

namespace {

int clampView(long long v)
{
    return int(std::clamp(v, -MaxViewCoordinate, MaxViewCoordinate));
}

// The position of `zoom` among the levels; a level between two counts as the lower one.
int levelIndex(int zoom)
{
    int index = 0;
    for (int i = 0; i < int(ZoomLevels.size()); ++i)
        if (ZoomLevels[std::size_t(i)] <= zoom)
            index = i;
    return index;
}

}  // namespace

int zoomAfter(int zoom, ZoomStep step)
{
    switch (step) {
    case ZoomStep::In:
        return zoomAfterNotches(zoom, 1);
    case ZoomStep::Out:
        return zoomAfterNotches(zoom, -1);
    case ZoomStep::Reset:
        break;
    }
    return ZoomLevels.front();
}

int zoomAfterNotches(int zoom, int notches)
{
    const int last = int(ZoomLevels.size()) - 1;
    const int index = std::clamp(levelIndex(zoom) + notches, 0, last);
    return ZoomLevels[std::size_t(index)];
}

ViewScale::ViewScale(int zoom) : zoom_(std::clamp(zoom, ZoomLevels.front(), ZoomLevels.back())) {}

int ViewScale::toView(long long p) const
{
    return clampView(margin() + p * zoom_);
}

int ViewScale::toPicture(long long v) const
{
    return int(floorDiv(v - margin(), zoom_));
}

ViewRect ViewScale::toView(Rect r) const
{
    const int left = toView(r.left);
    const int top = toView(r.top);
    return {left, top, clampView(margin() + (static_cast<long long>(r.left) + r.width) * zoom_) - left,
            clampView(margin() + (static_cast<long long>(r.top) + r.height) * zoom_) - top};
}

int scrollKeepingPoint(int scroll, int pointer, ViewScale from, ViewScale to)
{
    // The pointer's offset from the picture's origin, in view pixels of each zoom:
    // whole pixels scale exactly, and the part within a pixel proportionally.
    const long long before = static_cast<long long>(scroll) + pointer - from.margin();
    const long long after = floorDiv(before * to.zoom(), from.zoom());
    return clampView(after + to.margin() - pointer);
}

}  // namespace palcut::view
