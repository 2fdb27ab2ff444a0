#include "Selection.h"

#include <algorithm>
#include <cstdlib>

namespace palcut::view {

Rect setSelection(Point anchor, Point to)
{
    return {std::min(anchor.x, to.x), std::min(anchor.y, to.y), std::abs(to.x - anchor.x) + 1,
            std::abs(to.y - anchor.y) + 1};
}

Rect applyKey(Rect frame, ArrowKey key, bool ctrl)
{
    switch (key) {
    case ArrowKey::Left:
        if (!ctrl)
            --frame.left;
        else if (frame.width > 0)
            --frame.width;
        break;
    case ArrowKey::Up:
        if (!ctrl)
            --frame.top;
        else if (frame.height > 0)
            --frame.height;
        break;
    case ArrowKey::Right:
        if (ctrl)
            ++frame.width;
        else
            ++frame.left;
        break;
    case ArrowKey::Down:
        if (ctrl)
            ++frame.height;
        else
            ++frame.top;
        break;
    case ArrowKey::None:
        break;
    }
    return frame;
}

Point dragFrame(Point topLeft, Point grab, Point pointer)
{
    return {topLeft.x + pointer.x - grab.x, topLeft.y + pointer.y - grab.y};
}

}  // namespace palcut::view
