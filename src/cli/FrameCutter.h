#pragma once

#include "FirstEntries.h"
#include "FrameColours.h"
#include "OutputChoice.h"
#include "bmp/Bitmap.h"
#include "core/Geometry.h"

#include <array>

namespace palcut::cli {

// Cuts frames straight from the picture's indices, giving what core's analysis
// and conversion give for the frame's region bitmap without building it: a
// command line cuts large frames and many tiles, and the 32-bit region would
// cost more than the whole cut. The decisions stay core's: which entry each
// index's colour and white match (FirstEntries), the bit depth, and the index
// of a colour that is not in the written palette.
class FrameCutter {
public:
    FrameCutter(const bmp::Bitmap& picture, const FirstEntries& firsts);

    // The used entries, their count and depth, as core::analyseRegion finds them.
    FrameColours analyse(core::Rect frame) const;

    // The bitmap to write, as core::convertRegion makes it from the region: a
    // pixel of a palette colour takes that colour's index in the written
    // palette, with --keep-palette its source index.
    bmp::Bitmap render(core::Rect frame, const OutputPlan& plan) const;

private:
    // The frame's part inside the picture, in frame coordinates.
    struct Inside {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        bool empty() const { return x0 >= x1 || y0 >= y1; }
        bool covers(core::Rect frame) const
        {
            return !empty() && x0 == 0 && y0 == 0 && x1 == frame.width && y1 == frame.height;
        }
    };
    Inside insideOf(core::Rect frame) const;

    const bmp::Bitmap& picture_;
    const FirstEntries& firsts_;
};

}  // namespace palcut::cli
