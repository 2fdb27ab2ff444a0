#pragma once

#include "ColorMatch.h"
#include "FrameOverlap.h"
#include "Geometry.h"
#include "PaletteTable.h"
#include "PicturePart.h"
#include "image/Bitmap.h"

#include <span>

namespace palcut::core {

// The entries a frame uses, their count and the bit depth they need.
struct UsedColors {
    ColorFlags used{};
    int colorCount = 0;
    int bitDepth = 1;
};

// Cuts frames straight from an 8-bit picture's indices, giving what
// analyseRegion and convertRegion give over the picture's own table without
// building the 32-bit region bitmap: cutting a large frame or many tiles, the
// region would cost more than the whole cut. The decisions are the ones the
// region path makes: the first-match entry of each index's colour (at its
// opacity) and of white, the bit depth, and the nearest entry for white when
// the written palette lacks it. The written entries carry the picture's
// opacity, in written order.
class IndexedCut {
public:
    // The picture is kept by reference. One that is not 8-bit is all white, as
    // in analyseRegion.
    explicit IndexedCut(const image::Bitmap& picture);

    // Cuts frames of a picture of which only `part` is at hand, kept by
    // reference: any frame whose pixels on the picture all lie in the part,
    // such as the frame it was read for. Frames are in the whole picture's
    // coordinates; one reaching other pixels of it throws
    // std::invalid_argument.
    explicit IndexedCut(const PicturePart& part);
    IndexedCut(PicturePart&&) = delete;

    // The picture's table (its palette completed with black).
    const PaletteTable& table() const { return table_; }

    // For each index, the lowest entry of its colour; never NoEntry, since an
    // index's colour matches at least its own entry.
    const FirstEntryMap& firstEntries() const { return firstEntries_; }

    // The used entries, their count and depth, as analyseRegion finds them.
    UsedColors analyse(Rect frame) const;

    // The bitmap convertRegion makes of the frame's region at `bitsPerPixel`
    // with the table's `entries`, in order, as the written palette. They must
    // hold the colour of every picture pixel in the frame, as a palette made
    // from analyse's used entries does; white, the colour outside the picture,
    // takes its nearest entry when they lack it.
    image::Bitmap render(Rect frame, int bitsPerPixel, std::span<const int> entries) const;

    // The frame at 8 bits with the whole table, each pixel keeping its index;
    // outside the picture the entry nearest white.
    image::Bitmap renderKeepingIndices(Rect frame) const;

private:
    IndexedCut(const image::Bitmap& pixels, Point origin, int pictureWidth, int pictureHeight);

    // Where the frame meets the picture; throws when that is not all in the part.
    FrameOverlap overlapOf(Rect frame) const;
    // Row y of the frame from column inside.x0 on, for a row inside the picture.
    const std::uint8_t* pixelsOf(Rect frame, const FrameOverlap& inside, int y) const;

    // Writes the frame into `out` (made at the frame's size) with each picture
    // index mapped through `indexOf`, and pixels outside the picture the index
    // of white in out's palette.
    void fill(Rect frame, const std::array<std::uint8_t, PaletteSize>& indexOf, image::Bitmap& out) const;

    const image::Bitmap& pixels_;
    Point origin_;  // of pixels_ in the picture
    // The indices of all of pixels_, when the part noted them as it was read.
    const IndexPresence* partIndices_ = nullptr;
    // The whole picture's size; 0 x 0 when it is not a picture to work on.
    int pictureWidth_ = 0;
    int pictureHeight_ = 0;
    PaletteTable table_{};
    FirstEntryMap firstEntries_{};
    int whiteEntry_ = NoEntry;
};

}  // namespace palcut::core
