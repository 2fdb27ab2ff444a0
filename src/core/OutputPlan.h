#pragma once

#include "image/Bitmap.h"
#include "ColorMatch.h"
#include "IndexedCut.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace palcut::core {

// How a cut-out is written, beyond what the analysis decides on its own.
struct OutputChoice {
    std::optional<int> first;  // source index to put at entry 0 of the compact palette
    std::optional<int> depth;  // 1, 4 or 8 bits per pixel instead of the automatic depth
    bool keepPalette = false;  // 8 bits, the source's whole palette, indices as they are
};

// The chosen depth cannot hold the colours to be written.
class OutputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The colour table start and the depth a cut-out is written with.
struct OutputPlan {
    std::vector<int> sourceIndex;  // the source palette index of entries 0 to N - 1 of the written table
    int bitsPerPixel = 8;
    bool keepPalette = false;  // pixels keep their source indices
};

// "1 bit per pixel", "4 bits per pixel".
std::string bitsPerPixelText(int bits);

// Without any choice this is exactly the compact palette and the depth of
// "Save Image". Throws OutputError when the palette does not fit the chosen depth.
// `firstEntries` gives the lowest entry of each index's colour.
OutputPlan planOutput(const UsedColors& colours, const FirstEntryMap& firstEntries,
                      const OutputChoice& choice);

// The frame as the plan writes it.
image::Bitmap render(const IndexedCut& cutter, Rect frame, const OutputPlan& plan);

}  // namespace palcut::core
