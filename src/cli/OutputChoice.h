#pragma once

#include "FirstEntries.h"
#include "FrameColours.h"
#include "Options.h"
#include "core/PaletteTable.h"

#include <string>
#include <vector>

namespace palcut::cli {

// The colour table start and the depth a cut-out is written with.
struct OutputPlan {
    std::vector<core::PaletteEntry> palette;  // entries 0 to N - 1 of the written colour table
    std::vector<int> sourceIndex;             // the source palette index of each of them
    int bitsPerPixel = 8;
    bool keepPalette = false;  // pixels keep their source indices
};

// "1 bit per pixel", "4 bits per pixel".
std::string bitsPerPixelText(int bits);

// Without any choice this is exactly the compact palette and the depth of
// "Save Image". Throws Failure when the palette does not fit the chosen depth.
OutputPlan planOutput(const FrameColours& colours, const core::PaletteTable& table,
                      const FirstEntries& firsts, const OutputChoice& choice);

}  // namespace palcut::cli
