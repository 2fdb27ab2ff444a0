#include "ViewFollow.h"

#include "FloorDiv.h"

#include <algorithm>

namespace palcut::view {

namespace {

// One axis of followFrame: [b0, b1) before, [a0, a1) after, the view [scroll, scroll + size).
int followAxis(int scroll, int size, long long b0, long long b1, long long a0, long long a1)
{
    const long long end = static_cast<long long>(scroll) + size;
    if (a1 > b1 && b1 <= end && a1 > end)
        return int(a1 - size);
    if (a0 < b0 && b0 >= scroll && a0 < scroll)
        return int(a0);
    return scroll;
}

// An empty frame counts as in view where its corner is.
bool meets(long long start, long long end, long long viewStart, long long viewEnd)
{
    return start <= viewEnd && end >= viewStart;
}

// The scroll position along one axis that puts [start, start + length) in the
// middle of a view of `size`, or its start at the view's start when it is
// longer than the view.
int bringIntoView(int start, int length, int size)
{
    if (length > size)
        return start;
    return int(start + floorDiv(static_cast<long long>(length) - size, 2));
}

int stepTowards(int pointer, int size)
{
    constexpr int MinStep = 2;
    constexpr int MaxStep = 96;
    const int beyond = pointer < 0 ? -pointer : pointer >= size ? pointer - size + 1 : 0;
    if (beyond == 0)
        return 0;
    const int step = std::clamp(beyond / 2 + MinStep, MinStep, MaxStep);
    return pointer < 0 ? -step : step;
}

}  // namespace

Point followFrame(ViewRect view, ViewRect before, ViewRect after)
{
    const long long right = static_cast<long long>(view.left) + view.width;
    const long long bottom = static_cast<long long>(view.top) + view.height;
    const long long beforeRight = static_cast<long long>(before.left) + before.width;
    const long long beforeBottom = static_cast<long long>(before.top) + before.height;
    if (!meets(before.left, beforeRight, view.left, right) || !meets(before.top, beforeBottom, view.top, bottom)) {
        const long long afterRight = static_cast<long long>(after.left) + after.width;
        const long long afterBottom = static_cast<long long>(after.top) + after.height;
        const bool unchanged = after.left == before.left && after.top == before.top && after.width == before.width &&
            after.height == before.height;
        if (unchanged ||
            (meets(after.left, afterRight, view.left, right) && meets(after.top, afterBottom, view.top, bottom)))
            return {view.left, view.top};
        return {bringIntoView(after.left, after.width, view.width),
                bringIntoView(after.top, after.height, view.height)};
    }
    return {followAxis(view.left, view.width, before.left, beforeRight, after.left,
                       static_cast<long long>(after.left) + after.width),
            followAxis(view.top, view.height, before.top, beforeBottom, after.top,
                       static_cast<long long>(after.top) + after.height)};
}

Point autoScrollStep(Point pointer, int width, int height)
{
    return {stepTowards(pointer.x, width), stepTowards(pointer.y, height)};
}

Point autoScrolled(ViewRect view, Point pointer, Point extent)
{
    const Point step = autoScrollStep(pointer, view.width, view.height);
    auto along = [](int scroll, int by, int size, int end) {
        const int last = std::max(scroll, end - size);
        return std::clamp(scroll + by, std::min(scroll, 0), last);
    };
    return {along(view.left, step.x, view.width, extent.x), along(view.top, step.y, view.height, extent.y)};
}

}  // namespace palcut::view
