#pragma once

#include "core/Geometry.h"

#include <optional>
#include <span>
#include <vector>

namespace palcut::core {

struct Size {
    int width = 0;
    int height = 0;
};

// Rectangles placed in an atlas of width × height, none overlapping.
struct AtlasLayout {
    int width = 0;
    int height = 0;
    std::vector<Point> places;  // each rectangle's top-left corner, in the order given
};

// The rectangles packed by stb_rect_pack's skyline packer into the smallest
// atlas it finds (by area, then by its longer side, then the lower) of at most maxSize ×
// maxSize, each `padding` pixels from the next; the atlas is as wide and high
// as what it holds. Widths tried: the powers of two from the widest
// rectangle's up to maxSize, and maxSize. None when they do not fit.
std::optional<AtlasLayout> layOutAtlas(std::span<const Size> sizes, int maxSize, int padding);

}  // namespace palcut::core
