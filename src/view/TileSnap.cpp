#include "TileSnap.h"

#include "FloorDiv.h"

#include <algorithm>
#include <climits>

namespace palcut::view {

namespace {

int clampInt(long long v)
{
    return int(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

// First coordinate and extent of whole tiles along one axis, from the tile
// holding `a` to the tile holding `b`.
std::pair<int, int> tilesBetween(int a, int b, int offset, int size, long long step)
{
    const long long ka = floorDiv(static_cast<long long>(a) - offset, step);
    const long long kb = floorDiv(static_cast<long long>(b) - offset, step);
    const long long first = std::min(ka, kb);
    const long long start = offset + first * step;
    const long long extent = (std::max(ka, kb) - first) * step + size;
    return {clampInt(start), clampInt(extent)};
}

int stepped(int value, long long delta)
{
    return clampInt(value + delta);
}

}  // namespace

Rect tileBand(const TileLayout& layout, Point anchor, Point to)
{
    const auto [left, width] = tilesBetween(anchor.x, to.x, layout.offset.x, layout.width, layout.stepX());
    const auto [top, height] = tilesBetween(anchor.y, to.y, layout.offset.y, layout.height, layout.stepY());
    return {left, top, width, height};
}

Rect onTiles(Rect frame, const TileLayout& layout)
{
    const Point corner{frame.left, frame.top};
    const Point far =
        frame.empty() ? corner : Point{stepped(frame.left, frame.width - 1LL), stepped(frame.top, frame.height - 1LL)};
    return tileBand(layout, corner, far);
}

Rect tileStep(Rect frame, ArrowKey key, bool ctrl, const TileLayout& layout)
{
    const long long dx = layout.stepX();
    const long long dy = layout.stepY();
    switch (key) {
    case ArrowKey::Left:
        if (ctrl)
            frame.width = int(std::max(0LL, frame.width - dx));
        else
            frame.left = stepped(frame.left, -dx);
        break;
    case ArrowKey::Up:
        if (ctrl)
            frame.height = int(std::max(0LL, frame.height - dy));
        else
            frame.top = stepped(frame.top, -dy);
        break;
    case ArrowKey::Right:
        if (ctrl)
            frame.width = stepped(frame.width, dx);
        else
            frame.left = stepped(frame.left, dx);
        break;
    case ArrowKey::Down:
        if (ctrl)
            frame.height = stepped(frame.height, dy);
        else
            frame.top = stepped(frame.top, dy);
        break;
    case ArrowKey::None:
        break;
    }
    return frame;
}

Rect frameAfterKey(Rect frame, const FrameKeyPress& key, const TileLayout* tiles)
{
    if (key.escape)
        return {frame.left, frame.top, 0, 0};
    if (tiles && key.shift && key.arrow != ArrowKey::None) {
        // A frame off the grid first comes onto it; the next press steps.
        const Rect snapped = onTiles(frame, *tiles);
        return snapped == frame ? tileStep(frame, key.arrow, key.ctrl, *tiles) : snapped;
    }
    return applyKey(frame, key.arrow, key.ctrl);
}

}  // namespace palcut::view
