#include "Picture.h"

#include "Failure.h"
#include "bmp/BmpFile.h"
#include "bmp/BmpReader.h"

#include <iostream>

namespace palcut::cli {

namespace {

// Only 8-bit palettised pictures with pixels have palette entries to cut out.
void requireEightBit(const image::PictureHeader& header, const std::string& fileName)
{
    if (header.format == image::PixelFormat::pf8bit && header.width > 0 && header.height > 0)
        return;
    throw Failure(fileName + ": not an 8-bit picture (" + describeFormat(header.format) +
                  "); only 8-bit (256-colour) BMP pictures can be cut");
}

void warnAboutDamage(const image::ReadNotes& notes, int height, const std::string& fileName)
{
    if (notes.offsetPastEnd)
        std::cerr << "palcut-cli: warning: " << fileName << ": the pixel data offset " << notes.offset
                  << " lies past the end of the file (" << notes.fileSize
                  << " bytes); the pixels were read from right after the colour table\n";
    if (notes.missingRows > 0)
        std::cerr << "palcut-cli: warning: " << fileName << ": the pixel data ends early: " << notes.missingRows
                  << " of " << height << " rows are missing and read as index 0\n";
}

// Options that refuse anything but an 8-bit picture and note what a damaged
// file lacked.
image::ReadOptions eightBitOptions(const std::string& fileName, image::ReadNotes& notes,
                                   const std::function<void(const image::PictureHeader&)>& onHeader)
{
    image::ReadOptions options;
    options.notes = &notes;
    options.checkHeader = [&fileName, onHeader](const image::PictureHeader& header) {
        if (onHeader)
            onHeader(header);
        requireEightBit(header, fileName);
    };
    return options;
}

}  // namespace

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

image::Bitmap loadEightBitPicture(const std::string& fileName,
                                  const std::function<void(const image::PictureHeader&)>& onHeader)
{
    image::ReadNotes notes;
    image::Bitmap picture = bmp::loadFromFile(fileName, eightBitOptions(fileName, notes, onHeader));
    warnAboutDamage(notes, picture.height(), fileName);
    return picture;
}

core::PicturePart readEightBitFramePart(const std::string& fileName, core::Rect frame)
{
    image::ReadNotes notes;
    const bmp::BmpReader reader = bmp::BmpReader::open(fileName, eightBitOptions(fileName, notes, {}));
    warnAboutDamage(notes, reader.header().height, fileName);
    return core::readFramePart(reader, frame);
}

}  // namespace palcut::cli
