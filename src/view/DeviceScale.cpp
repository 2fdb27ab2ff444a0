#include "DeviceScale.h"

#include <algorithm>
#include <cmath>

namespace palcut::view {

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

DeviceScale::DeviceScale(int zoom, double ratio) : zoom_(zoom), step_(zoom * std::max(ratio, 1e-3)) {}

long long DeviceScale::edge(long long p) const
{
    return static_cast<long long>(std::floor(double(p) * step_ + 0.5));
}

long long DeviceScale::pixelAt(long long d) const
{
    // An estimate, then settled against edge() itself so that the two never
    // disagree, whatever the rounding of the ratio.
    long long p = static_cast<long long>(std::floor((double(d) + 0.5) / step_));
    while (edge(p) > d)
        --p;
    while (edge(p + 1) <= d)
        ++p;
    return p;
}

DeviceRect DeviceScale::blockOf(Rect r) const
{
    const long long left = edge(r.left);
    const long long top = edge(r.top);
    return {left, top, edge(static_cast<long long>(r.left) + r.width) - left,
            edge(static_cast<long long>(r.top) + r.height) - top};
}

}  // namespace palcut::view
