#include "Picture.h"

#include "Failure.h"
#include "Printable.h"
#include "base/FileErrors.h"
#include "core/cut/WorkPicture.h"
#include "core/files/FileSniff.h"

#include <iostream>
#include <utility>

namespace palcut::cli {

namespace {

// Only 8-bit palettised pictures with pixels have palette entries to cut out.
// A picture of colours says how to make it one that can be cut.
void requireEightBit(const core::PictureReader& reader, const std::string& fileName)
{
    const image::PictureHeader& header = reader.header();
    if (core::isWorkPicture(header))
        return;
    const std::string hint = core::convertHint(reader.format(), header);
    throw Failure(fileName + ": not an 8-bit picture (" + header.layout +
                  "); only 8-bit (256-colour) BMP and palette PNG pictures can be cut" +
                  (hint.empty() ? "" : "; " + hint));
}

// Opens the picture, shows its header to `onHeader` and refuses anything but
// an 8-bit picture, before any pixel is read; once `read` has read it, says
// what the file holds that did not reach the picture. A damaged PNG file's
// message, which names the fault but not the file, is named after the file.
template <typename Read>
auto readEightBit(const std::string& fileName,
                  const std::function<void(core::PictureFormat, const image::PictureHeader&)>& onHeader, Read read)
{
    try {
        core::PictureReader reader = core::PictureReader::open(fileName);
        if (onHeader)
            onHeader(reader.format(), reader.header());
        requireEightBit(reader, fileName);
        auto picture = read(reader);
        for (const std::string& warning : reader.warnings())
            std::cerr << "palcut-cli: warning: " << printable(fileName) << ": " << warning << '\n';
        return picture;
    } catch (const base::EInvalidPng& damaged) {
        throw Failure(fileName + ": " + damaged.what());
    }
}

}  // namespace

core::LoadedPicture
loadEightBitPicture(const std::string& fileName,
                    const std::function<void(core::PictureFormat, const image::PictureHeader&)>& onHeader)
{
    return readEightBit(fileName, onHeader, [](core::PictureReader& reader) {
        return core::LoadedPicture{reader.read(), reader.format()};
    });
}

core::PicturePart readEightBitFramePart(const std::string& fileName, core::Rect frame)
{
    return readEightBit(fileName, {}, [frame](core::PictureReader& reader) { return reader.readPart(frame); });
}

}  // namespace palcut::cli
