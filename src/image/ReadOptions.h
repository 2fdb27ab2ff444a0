#pragma once

#include "Bitmap.h"

#include <cstdint>
#include <string>

namespace palcut::image {

// What a reader knows of a picture once it has read the header, before it
// reads any pixel.
struct PictureHeader {
    int width = 0;
    int height = 0;
    PixelFormat format = PixelFormat::pfDevice;
    // How the file stores the pixels, for people, in its format's own terms:
    // "8-bit palettised", "24-bit", "RLE-compressed", "no pixels" (an empty
    // file); a PNG file's colour type and depth ("RGB, 8 bits per sample").
    std::string layout{};
};

// Why a PNG file's transparency chunk (tRNS) was passed over.
enum class IgnoredTransparency {
    None,
    BeforePalette,  // it came before the palette (PLTE)
    LongerThanPalette,  // it listed more entries than the palette has
    AfterImageData,  // it came after the image data
    Repeated,  // another one had been kept already
};

// What a reader found wrong with a file that still gave a picture.
struct ReadNotes {
    // BMP: rows whose pixels the file's data did not reach; their pixels are 0.
    int missingRows = 0;
    // BMP: the pixel data offset lay at or past the end of the file, so the
    // pixels were taken from right after the colour table instead.
    bool offsetPastEnd = false;
    std::uint64_t offset = 0;
    std::uint64_t fileSize = 0;

    // PNG: pixels whose index lies past the entries of the file's palette,
    // which read as black, and how many entries the palette has.
    std::uint64_t pixelsPastPalette = 0;
    int paletteEntries = 0;
    // PNG: the first transparency chunk passed over, and how many entries it
    // listed; whether another one was kept.
    IgnoredTransparency ignoredTransparency = IgnoredTransparency::None;
    int ignoredTransparencyEntries = 0;
    bool transparencyKept = false;

    bool damaged() const
    {
        return missingRows > 0 || offsetPastEnd || pixelsPastPalette > 0 ||
            ignoredTransparency != IgnoredTransparency::None;
    }
};

struct ReadOptions {
    // Filled in when not null: a BMP file's once its header is read, a PNG
    // file's once its pixels are.
    ReadNotes* notes = nullptr;
};

}  // namespace palcut::image
