#pragma once

#include "CoreTypes.h"
#include "DeviceScale.h"

#include "core/regions/RegionList.h"

#include <optional>
#include <vector>

namespace palcut::view {

// The pivot an Alt + click at (x, y), a point of the picture in fractions of
// its pixels, gives `region`: the point to the nearest half pixel (a pixel's
// corner, the middle of its edge or its centre), so that a sprite's bottom
// centre is one click at any zoom from 2 on, as fractions of the region's
// width and height. None when the point lies outside the region (its edges
// count as inside).
std::optional<core::Pivot> pivotAt(Rect region, double x, double y);

// The cross a region's pivot is drawn as, on the device pixels of `scale`:
// a dark plus one device pixel thick over a light one a pixel wider all
// round, so that one of them stands out on any colour; each arm reaches
// `arm` device pixels from the device pixel at the pivot (of the two at a
// pivot on the region's edge, the one the frame's border leaves free).
struct PivotCross {
    std::vector<DeviceRect> light;
    std::vector<DeviceRect> dark;
};
PivotCross pivotCross(Rect region, core::Pivot pivot, const DeviceScale& scale, long long arm);

}  // namespace palcut::view
