#include "Picture.h"

#include "Failure.h"
#include "Printable.h"
#include "image/FileErrors.h"

#include <iostream>
#include <utility>

namespace palcut::cli {

namespace {

// Only 8-bit palettised pictures with pixels have palette entries to cut out.
void requireEightBit(const image::PictureHeader& header, const std::string& fileName)
{
    if (header.format == image::PixelFormat::pf8bit && header.width > 0 && header.height > 0)
        return;
    throw Failure(fileName + ": not an 8-bit picture (" + header.layout +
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

// Opens the picture, shows its header to `onHeader` and refuses anything but
// an 8-bit picture, before any pixel is read; `notes` says what a damaged
// file lacks. A damaged PNG file's message, which names the fault but not
// the file, is named after the file.
template <typename Read>
auto readEightBit(const std::string& fileName, image::ReadNotes& notes,
                  const std::function<void(core::PictureFormat, const image::PictureHeader&)>& onHeader, Read read)
{
    try {
        core::PictureReader reader = core::PictureReader::open(fileName, {&notes});
        if (onHeader)
            onHeader(reader.format(), reader.header());
        requireEightBit(reader.header(), fileName);
        return read(reader);
    } catch (const image::EInvalidPng& damaged) {
        throw Failure(fileName + ": " + damaged.what());
    }
}

}  // namespace

core::LoadedPicture
loadEightBitPicture(const std::string& fileName,
                    const std::function<void(core::PictureFormat, const image::PictureHeader&)>& onHeader)
{
    image::ReadNotes notes;
    core::LoadedPicture loaded = readEightBit(fileName, notes, onHeader, [](core::PictureReader& reader) {
        return core::LoadedPicture{reader.read(), reader.format()};
    });
    warnAboutDamage(notes, loaded.picture.height(), fileName);
    return loaded;
}

core::PicturePart readEightBitFramePart(const std::string& fileName, core::Rect frame)
{
    image::ReadNotes notes;
    core::PicturePart part =
        readEightBit(fileName, notes, {}, [frame](core::PictureReader& reader) { return reader.readPart(frame); });
    warnAboutDamage(notes, part.pictureHeight, fileName);
    return part;
}

}  // namespace palcut::cli
