#include "ReadingOrder.h"

#include <algorithm>
#include <string>
#include <tuple>

namespace palcut::core {

void sortInReadingOrder(std::vector<Rect>& boxes)
{
    std::sort(boxes.begin(), boxes.end(),
              [](const Rect& a, const Rect& b) { return std::tie(a.top, a.left) < std::tie(b.top, b.left); });
    // Sorted by top, so every row is a run of boxes right after its opener.
    for (auto opener = boxes.begin(); opener != boxes.end();) {
        const long long bottom = static_cast<long long>(opener->top) + opener->height;
        const auto end = std::find_if(opener + 1, boxes.end(), [&](const Rect& r) { return r.top >= bottom; });
        std::sort(opener, end,
                  [](const Rect& a, const Rect& b) { return std::tie(a.left, a.top) < std::tie(b.left, b.top); });
        opener = end;
    }
}

std::vector<NamedRegion> numberedRegions(std::span<const Rect> boxes, std::string_view base)
{
    std::vector<NamedRegion> regions;
    regions.reserve(boxes.size());
    const std::size_t width = boxes.empty() ? 1 : std::to_string(boxes.size() - 1).size();
    for (std::size_t n = 0; n < boxes.size(); ++n) {
        const std::string number = std::to_string(n);
        regions.push_back({std::string(base) + "_" + std::string(width - number.size(), '0') + number, boxes[n]});
    }
    return regions;
}

}  // namespace palcut::core
