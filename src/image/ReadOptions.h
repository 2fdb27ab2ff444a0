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

// What a reader found wrong with a file that still gave a picture.
struct ReadNotes {
    // Rows whose pixels the file's data did not reach; their pixels are 0.
    int missingRows = 0;
    // The pixel data offset lay at or past the end of the file, so the pixels
    // were taken from right after the colour table instead.
    bool offsetPastEnd = false;
    std::uint64_t offset = 0;
    std::uint64_t fileSize = 0;

    bool damaged() const { return missingRows > 0 || offsetPastEnd; }
};

struct ReadOptions {
    // Filled in when not null, once the header is read.
    ReadNotes* notes = nullptr;
};

}  // namespace palcut::image
