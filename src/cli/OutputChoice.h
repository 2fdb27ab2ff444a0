#pragma once

#include "Options.h"
#include "bmp/Bitmap.h"
#include "core/ColorMatch.h"
#include "core/IndexedCut.h"

#include <string>
#include <vector>

namespace palcut::cli {

// The colour table start and the depth a cut-out is written with.
struct OutputPlan {
    std::vector<int> sourceIndex;  // the source palette index of entries 0 to N - 1 of the written table
    int bitsPerPixel = 8;
    bool keepPalette = false;  // pixels keep their source indices
};

// "1 bit per pixel", "4 bits per pixel".
std::string bitsPerPixelText(int bits);

// Without any choice this is exactly the compact palette and the depth of
// "Save Image". Throws Failure when the palette does not fit the chosen depth.
// `firstEntries` gives the lowest entry of each index's colour.
OutputPlan planOutput(const core::UsedColors& colours, const core::FirstEntryMap& firstEntries,
                      const OutputChoice& choice);

// The frame as the plan writes it.
bmp::Bitmap render(const core::IndexedCut& cutter, core::Rect frame, const OutputPlan& plan);

}  // namespace palcut::cli
