#pragma once

#include "OutputPlan.h"
#include "PaletteTable.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace palcut::core {

// The palette "Save Image" writes for the analysed frame, the colour kept
// first among it, seen from the picture's table: what the window's read-outs
// count and its palette cells' tooltips tell.
struct WrittenPalette {
    OutputPlan plan;  // the written table's source indices, in order, and the bits per pixel
    // The bits needed to index the written entries, as the analysis reckons
    // them for the used ones alone.
    int bitDepth = 1;
    std::optional<int> keptFirst;
    // The written entry of each index the frame uses and of the kept-first
    // one; NoEntry for every other.
    std::array<int, PaletteSize> entryOf{};

    int colorCount() const { return int(plan.sourceIndex.size()); }
};

// From the analysis's used entries and bit depth; `alpha` is the picture's
// opacity table (image::Bitmap::alpha()). The written table is the one
// outputBitmap writes for the same arguments.
WrittenPalette writtenPalette(const ColorFlags& used, int bitDepth, const PaletteTable& table,
                              std::span<const std::uint8_t> alpha, std::optional<int> keptFirst);

}  // namespace palcut::core
