/*
 * Expands device rectangles into a set of single pixels, so overlapping rectangles count a pixel
 * once. Right and bottom are exclusive, and an empty rectangle adds nothing.
 */
#pragma once

#include "view/DeviceScale.h"

#include <set>
#include <utility>
#include <vector>

namespace palcut::view {

using Pixel = std::pair<long long, long long>;

// Every device pixel the rectangles cover.
inline std::set<Pixel> covered(const std::vector<DeviceRect>& rects)
{
    std::set<Pixel> pixels;
    for (const DeviceRect& r : rects)
        for (long long y = r.top; y < r.bottom(); ++y)
            for (long long x = r.left; x < r.right(); ++x)
                pixels.insert({x, y});
    return pixels;
}

}  // namespace palcut::view
