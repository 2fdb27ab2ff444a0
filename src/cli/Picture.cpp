#include "Picture.h"

#include "Failure.h"
#include "bmp/BmpFile.h"
#include "core/FrameOverlap.h"

namespace palcut::cli {

std::string describeFormat(bmp::PixelFormat format)
{
    switch (format) {
    case bmp::PixelFormat::pfDevice:
        return "no pixels, or compressed";
    case bmp::PixelFormat::pf1bit:
        return "1-bit palettised";
    case bmp::PixelFormat::pf4bit:
        return "4-bit palettised";
    case bmp::PixelFormat::pf8bit:
        return "8-bit palettised";
    case bmp::PixelFormat::pf15bit:
        return "16-bit (5-5-5)";
    case bmp::PixelFormat::pf16bit:
        return "16-bit (5-6-5)";
    case bmp::PixelFormat::pf24bit:
        return "24-bit";
    case bmp::PixelFormat::pf32bit:
        return "32-bit";
    case bmp::PixelFormat::pfCustom:
        return "custom bit fields";
    }
    return "unknown";
}

void requireEightBit(const bmp::Bitmap& picture, const std::string& fileName)
{
    if (core::isWorkPicture(&picture))
        return;
    throw Failure(fileName + ": not an 8-bit picture (" + describeFormat(picture.pixelFormat()) +
                  "); only 8-bit (256-colour) BMP pictures can be cut");
}

bmp::Bitmap loadEightBitPicture(const std::string& fileName)
{
    bmp::Bitmap picture = bmp::loadFromFile(fileName);
    requireEightBit(picture, fileName);
    return picture;
}

}  // namespace palcut::cli
