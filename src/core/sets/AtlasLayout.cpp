#include "core/sets/AtlasLayout.h"

#include <stb_rect_pack.h>

#include <algorithm>
#include <tuple>

namespace palcut::core {

namespace {

// The rectangles packed into a strip `width` wide and maxSize high.
std::optional<AtlasLayout> packedInto(std::span<const Size> sizes, int width, int maxSize, int padding)
{
    std::vector<stbrp_rect> rects(sizes.size());
    for (std::size_t i = 0; i < sizes.size(); ++i)
        rects[i] = {int(i), sizes[i].width + padding, sizes[i].height + padding, 0, 0, 0};
    // As many nodes as the width: the packer then never runs out of them.
    std::vector<stbrp_node> nodes(std::size_t(width + padding));
    stbrp_context context;
    stbrp_init_target(&context, width + padding, maxSize + padding, nodes.data(), int(nodes.size()));
    if (!stbrp_pack_rects(&context, rects.data(), int(rects.size())))
        return std::nullopt;
    AtlasLayout layout;
    layout.places.resize(sizes.size());
    for (const stbrp_rect& r : rects) {
        layout.places[std::size_t(r.id)] = {r.x, r.y};
        layout.width = std::max(layout.width, r.x + r.w - padding);
        layout.height = std::max(layout.height, r.y + r.h - padding);
    }
    return layout;
}

}  // namespace

std::optional<AtlasLayout> layOutAtlas(std::span<const Size> sizes, int maxSize, int padding)
{
    int widest = 1;
    int tallest = 1;
    for (const Size& size : sizes) {
        widest = std::max(widest, size.width);
        tallest = std::max(tallest, size.height);
    }
    if (widest > maxSize || tallest > maxSize)
        return std::nullopt;
    std::vector<int> widths;
    for (long long w = 1; w <= maxSize; w *= 2)
        if (w >= widest)
            widths.push_back(int(w));
    widths.push_back(maxSize);
    std::optional<AtlasLayout> best;
    const auto key = [](const AtlasLayout& a) {
        return std::tuple((long long)a.width * a.height, std::max(a.width, a.height), a.height);
    };
    for (const int width : widths) {
        std::optional<AtlasLayout> layout = packedInto(sizes, width, maxSize, padding);
        if (layout && (!best || key(*layout) < key(*best)))
            best = std::move(layout);
    }
    return best;
}

}  // namespace palcut::core
