#pragma once

#include "Options.h"
#include "core/ColorAnalysis.h"
#include "core/PaletteTable.h"

#include <string>
#include <vector>

namespace palcut::cli {

// The colour table start and the depth a cut-out is written with.
struct OutputPlan {
    std::vector<core::PaletteEntry> palette;  // entries 0 to N - 1 of the written colour table
    std::vector<int> sourceIndex;             // the source palette index of each of them
    int bitsPerPixel = 8;
    bool keepPalette = false;
};

// "1 bit per pixel", "4 bits per pixel".
std::string bitsPerPixelText(int bits);

// Without any choice this is exactly the compact palette and the depth of
// "Save Image". Throws Failure when the palette does not fit the chosen depth.
OutputPlan planOutput(const core::Analysis& analysis, const core::PaletteTable& table,
                      const OutputChoice& choice);

// The bitmap to write for the analysed frame of `picture`.
bmp::Bitmap renderOutput(const bmp::Bitmap& picture, core::Rect frame,
                         const core::Analysis& analysis, const OutputPlan& plan);

}  // namespace palcut::cli
