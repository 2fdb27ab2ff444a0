#pragma once

#include "core/ColorAnalysis.h"
#include "core/Geometry.h"
#include "core/PaletteTable.h"
#include "core/WrittenPalette.h"
#include "image/Bitmap.h"

#include <optional>

namespace palcut::doc {

// The framed region as the last analysis found it, and the palette "Save
// Image" writes for it.
struct Analysis {
    bool done = false;  // a region has been analysed since start-up
    core::Region region;  // the framed pixels in 32 bits, as "Selected Image" shows them
    core::ColorFlags used{};
    int colorCount = 0;
    int bitDepth = 0;  // the bits the used colours need; 0 until the first analysis
    core::WrittenPalette written;
};

// The three functions below are the document's only road into core's
// analysis and cut, so that the way a region is cut can change here alone.

// The analysis of `frame` over `picture` (empty before any load), with the
// palette written for it when `keptFirst` is kept first.
Analysis analyse(const image::Bitmap& picture, const core::PaletteTable& table, core::Rect frame,
                 std::optional<int> keptFirst);

// The palette "Save Image" writes for `analysis` when `keptFirst` is kept
// first; before any analysis, only the kept-first colour.
core::WrittenPalette writtenPalette(const Analysis& analysis, const image::Bitmap& picture,
                                    const core::PaletteTable& table, std::optional<int> keptFirst);

// What "Save Image" writes for `analysis`: its region at the depth its colours
// need, with its written palette.
image::Bitmap writtenImage(const Analysis& analysis, const image::Bitmap& picture, const core::PaletteTable& table,
                           std::optional<int> keptFirst);

}  // namespace palcut::doc
