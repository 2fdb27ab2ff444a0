/*
 * Takes the smallest of three limits: 30 × 20 in 100 × 100 at 8× gives min(8, 3, 5) = 3.
 */
#include "CutOutZoom.h"

#include <algorithm>

namespace palcut::view {

int cutOutZoom(int viewZoom, int width, int height, int areaWidth, int areaHeight)
{
    if (width <= 0 || height <= 0 || width > areaWidth || height > areaHeight)
        return viewZoom;
    return std::min({viewZoom, areaWidth / width, areaHeight / height});
}

}  // namespace palcut::view
