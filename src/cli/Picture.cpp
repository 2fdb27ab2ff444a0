#include "Picture.h"

#include "Failure.h"
#include "Printable.h"
#include "bmp/BmpReader.h"
#include "png/PngError.h"

#include <iostream>
#include <utility>

namespace palcut::cli {

namespace {

// Only 8-bit palettised pictures with pixels have palette entries to cut out.
void requireEightBit(const image::PictureHeader& header, const std::string& fileName)
{
    if (header.format == image::PixelFormat::pf8bit && header.width > 0 && header.height > 0)
        return;
    throw Failure(fileName + ": not an 8-bit picture (" + describeLayout(header) +
                  "); only 8-bit (256-colour) BMP and palette PNG pictures can be cut");
}

void warnAboutDamage(const image::ReadNotes& notes, int height, const std::string& fileName)
{
    if (notes.offsetPastEnd)
        std::cerr << "palcut-cli: warning: " << printable(fileName) << ": the pixel data offset " << notes.offset
                  << " lies past the end of the file (" << notes.fileSize
                  << " bytes); the pixels were read from right after the colour table\n";
    if (notes.missingRows > 0)
        std::cerr << "palcut-cli: warning: " << printable(fileName)
                  << ": the pixel data ends early: " << notes.missingRows << " of " << height
                  << " rows are missing and read as index 0\n";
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

std::string describeLayout(const image::PictureHeader& header)
{
    if (!header.layout.empty())
        return header.layout;
    switch (header.format) {
    case image::PixelFormat::pfDevice:
        // Only an empty file gives no size; a BMP file with a size but no
        // defined bit count is a run-length compressed one.
        return header.width > 0 && header.height > 0 ? "RLE-compressed" : "no pixels";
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

core::LoadedPicture
loadEightBitPicture(const std::string& fileName,
                    const std::function<void(core::PictureFormat, const image::PictureHeader&)>& onHeader)
{
    const core::PictureFormat format = core::formatOfFile(fileName);
    image::ReadNotes notes;
    const auto withFormat = [&](const image::PictureHeader& header) {
        if (onHeader)
            onHeader(format, header);
    };
    image::Bitmap picture;
    try {
        picture = core::readPicture(fileName, format, eightBitOptions(fileName, notes, withFormat));
    } catch (const png::EInvalidPng& damaged) {
        // The PNG reader's message names the fault but not the file.
        throw Failure(fileName + ": " + damaged.what());
    }
    warnAboutDamage(notes, picture.height(), fileName);
    return {std::move(picture), format};
}

core::PicturePart readEightBitFramePart(const std::string& fileName, core::Rect frame)
{
    // A PNG file's rows come only through its one compressed stream: it is read whole.
    if (core::formatOfFile(fileName) == core::PictureFormat::Png) {
        image::Bitmap picture = loadEightBitPicture(fileName).picture;
        const int width = picture.width();
        const int height = picture.height();
        return {std::move(picture), {0, 0, width, height}, width, height, std::nullopt};
    }
    image::ReadNotes notes;
    const bmp::BmpReader reader = bmp::BmpReader::open(fileName, eightBitOptions(fileName, notes, {}));
    warnAboutDamage(notes, reader.header().height, fileName);
    return core::readFramePart(reader, frame);
}

}  // namespace palcut::cli
