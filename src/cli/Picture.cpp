#include "Picture.h"

#include "Failure.h"
#include "bmp/BmpFile.h"
#include "core/FrameOverlap.h"

namespace palcut::cli {

std::string describeFormat(image::PixelFormat format)
{
    switch (format) {
    case image::PixelFormat::pfDevice:
        return "no pixels, or compressed";
    case image::PixelFormat::pf1bit:
        return "1-bit palettised";
    case image::PixelFormat::pf4bit:
        return "4-bit palettised";
    case image::PixelFormat::pf8bit:
        return "8-bit palettised";
    case image::PixelFormat::pf15bit:
        return "16-bit (5-5-5)";
    case image::PixelFormat::pf16bit:
        return "16-bit (5-6-5)";
    case image::PixelFormat::pf24bit:
        return "24-bit";
    case image::PixelFormat::pf32bit:
        return "32-bit";
    case image::PixelFormat::pfCustom:
        return "custom bit fields";
    }
    return "unknown";
}

void requireEightBit(const image::Bitmap& picture, const std::string& fileName)
{
    if (core::isWorkPicture(&picture))
        return;
    throw Failure(fileName + ": not an 8-bit picture (" + describeFormat(picture.pixelFormat()) +
                  "); only 8-bit (256-colour) BMP pictures can be cut");
}

image::Bitmap loadEightBitPicture(const std::string& fileName)
{
    image::Bitmap picture = bmp::loadFromFile(fileName);
    requireEightBit(picture, fileName);
    return picture;
}

}  // namespace palcut::cli
