#pragma once

#include "Geometry.h"
#include "PaletteTable.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace palcut::core {

// The region bitmap: 32-bit pixels (see pixelOf), rows top first, no padding.
class Region {
public:
    Region() = default;
    Region(int width, int height);  // pixels uninitialised

    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return width_ == 0 || height_ == 0; }
    std::uint32_t* row(int y) { return pixels_.get() + std::size_t(y) * std::size_t(width_); }
    const std::uint32_t* row(int y) const { return pixels_.get() + std::size_t(y) * std::size_t(width_); }
    const std::uint32_t* data() const { return pixels_.get(); }

private:
    int width_ = 0;
    int height_ = 0;
    std::shared_ptr<std::uint32_t[]> pixels_;
};

struct Analysis {
    Region region;
    ColorFlags used{};
    int colorCount = 0;
    int bitDepth = 1;
};

// Bits per pixel needed to index `colorCount` colours: 0 → 1, 1 → 0, otherwise
// the smallest b with 2^b >= colorCount.
int bitDepthFor(int colorCount);

// Copies the frame's part of the picture (opaque white where the frame lies
// outside the picture, everywhere when `picture` is null or not 8-bit) and
// flags, for each region pixel, the first table entry whose red, green, blue
// and opacity equal the pixel's (see FirstMatch; the table is the picture's,
// its opacity the picture's alpha). A frame without pixels gives an empty
// region and no colours.
Analysis analyseRegion(const image::Bitmap* picture, const PaletteTable& table, Rect frame);

}  // namespace palcut::core
