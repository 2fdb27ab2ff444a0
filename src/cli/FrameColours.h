#pragma once

#include "core/PaletteTable.h"

namespace palcut::cli {

// What the analysis finds in a frame: the flagged entries, their count and the
// bit depth they need.
struct FrameColours {
    core::ColorFlags used{};
    int colorCount = 0;
    int bitDepth = 1;
};

}  // namespace palcut::cli
