/*
 * Converts between picture pixels, view pixels and the device pixels of a surface. DeviceScale
 * holds one DeviceAxis per direction, and each axis derives its block edges from deviceEdge().
 * Hit-testing goes the other way: deviceUnder() finds the device pixel, then pixelAt() searches
 * for the block holding it against those same edges.
 */
#include "DeviceScale.h"

#include <algorithm>
#include <cmath>

namespace palcut::view {

namespace {

// Device pixels a position may fall short of n × ratio and still count as n.
constexpr double PositionTolerance = 1e-6;

double usableRatio(double ratio)
{
    // A positive lower bound, because pixelAt() divides by the ratio.
    return std::max(ratio, 1e-3);
}

}  // namespace

DeviceRect DeviceRect::intersected(const DeviceRect& other) const
{
    const long long l = std::max(left, other.left);
    const long long t = std::max(top, other.top);
    const long long r = std::min(right(), other.right());
    const long long b = std::min(bottom(), other.bottom());
    if (r <= l || b <= t)
        return {};
    return {l, t, r - l, b - t};
}

long long deviceEdge(long long v, double ratio)
{
    return static_cast<long long>(std::floor(double(v) * usableRatio(ratio) + 0.5));
}

long long deviceUnder(double position, double ratio)
{
    return static_cast<long long>(std::floor(position * usableRatio(ratio) + PositionTolerance));
}

DeviceAxis::DeviceAxis(int zoom, double ratio, long long origin)
    : zoom_(zoom), ratio_(usableRatio(ratio)), origin_(origin), start_(deviceEdge(origin, ratio_))
{
}

long long DeviceAxis::edge(long long p) const
{
    // Each edge is rounded from the surface's origin, not added up from block widths, so
    // neighbours share an edge: at 1× and ratio 1.5 the edges are 0, 2, 3, 5.
    return deviceEdge(origin_ + p * zoom_, ratio_) - start_;
}

long long DeviceAxis::pixelAt(long long d) const
{
    // An estimate, then settled against edge() itself so that the two never
    // disagree, whatever the rounding of the ratio.
    long long p =
        static_cast<long long>(std::floor(((double(d + start_) + 0.5) / ratio_ - double(origin_)) / double(zoom_)));
    while (edge(p) > d)
        --p;
    // Below a ratio of 1 a block can be empty; taking the last p whose edge is not past d skips
    // it.
    while (edge(p + 1) <= d)
        ++p;
    return p;
}

long long DeviceAxis::pixelUnder(double position) const
{
    return pixelAt(deviceUnder(position, ratio_) - start_);
}

DeviceScale::DeviceScale(int zoom, double ratio, Point origin) : x_(zoom, ratio, origin.x), y_(zoom, ratio, origin.y) {}

DeviceRect DeviceScale::blockOf(Rect r) const
{
    const long long left = x_.edge(r.left);
    const long long top = y_.edge(r.top);
    return {left, top, x_.edge(static_cast<long long>(r.left) + r.width) - left,
            y_.edge(static_cast<long long>(r.top) + r.height) - top};
}

Point DeviceScale::pixelUnder(double x, double y) const
{
    return {int(x_.pixelUnder(x)), int(y_.pixelUnder(y))};
}

}  // namespace palcut::view
