#include "PivotCross.h"

#include <cmath>

namespace palcut::view {

namespace {

// To the nearest half, as a fraction of `extent` from `start`; none outside.
std::optional<float> fractionAt(long long start, long long extent, double at)
{
    const double halves = std::round((at - double(start)) * 2);
    if (extent <= 0 || halves < 0 || halves > double(extent) * 2)
        return std::nullopt;
    return float(halves / (double(extent) * 2));
}

// The device pixel at a fraction of the picture span [from, from + extent).
// A pivot on the region's edge lies between two device pixels: it takes the
// one off the line the frame's border draws there, so that the border never
// hides the cross's arm along it (at 1× the border takes the frame's
// outermost pixels, from 2× on the pixels just outside them).
long long deviceAt(const DeviceAxis& axis, long long from, long long extent, float fraction)
{
    const long long start = axis.edge(from);
    const long long end = axis.edge(from + extent);
    const long long at = start + (long long)std::floor(double(end - start) * double(fraction));
    const bool borderInside = axis.zoom() == 1;
    if (at == start && borderInside)
        return start - 1;
    if (at == end && !borderInside)
        return end - 1;
    return at;
}

}  // namespace

std::optional<core::Pivot> pivotAt(Rect region, double x, double y)
{
    const std::optional<float> fx = fractionAt(region.left, region.width, x);
    const std::optional<float> fy = fractionAt(region.top, region.height, y);
    if (!fx || !fy)
        return std::nullopt;
    return core::Pivot{*fx, *fy};
}

PivotCross pivotCross(Rect region, core::Pivot pivot, const DeviceScale& scale, long long arm)
{
    const long long cx = deviceAt(scale.x(), region.left, region.width, pivot.x);
    const long long cy = deviceAt(scale.y(), region.top, region.height, pivot.y);
    const long long span = 2 * arm + 1;
    return {.light = {{cx - arm - 1, cy - 1, span + 2, 3}, {cx - 1, cy - arm - 1, 3, span + 2}},
            .dark = {{cx - arm, cy, span, 1}, {cx, cy - arm, 1, span}}};
}

}  // namespace palcut::view
