#include "PictureFile.h"

#include "bmp/BmpFile.h"
#include "bmp/BmpReader.h"
#include "fs/InputFile.h"
#include "image/BitmapBuilder.h"
#include "png/PngFile.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

namespace palcut::core {

const char* formatName(PictureFormat format)
{
    return format == PictureFormat::Png ? "PNG" : "BMP";
}

const char* extensionOf(PictureFormat format)
{
    return format == PictureFormat::Png ? ".png" : ".bmp";
}

PictureReader PictureReader::open(const std::string& fileName, const image::ReadOptions& options)
{
    fs::InputFile file = fs::InputFile::open(fileName);
    std::array<std::uint8_t, png::kSignatureSize> first{};
    const bool isPng = file.readAt(0, first.data(), first.size()) == first.size() && png::hasSignature(first);
    PictureReader reader;
    if (isPng) {
        reader.format_ = PictureFormat::Png;
        reader.png_ = std::make_unique<png::PngReader>(png::PngReader::open(std::move(file), options));
    } else {
        reader.bmp_ = std::make_unique<bmp::BmpReader>(bmp::BmpReader::open(std::move(file), options));
    }
    return reader;
}

PictureReader::PictureReader(PictureReader&&) noexcept = default;
PictureReader& PictureReader::operator=(PictureReader&&) noexcept = default;
PictureReader::~PictureReader() = default;

const image::PictureHeader& PictureReader::header() const
{
    return png_ ? png_->header() : bmp_->header();
}

image::Bitmap PictureReader::read()
{
    return png_ ? png_->read() : bmp_->readAll();
}

PicturePart PictureReader::readPart(Rect frame)
{
    if (bmp_)
        return readFramePart(*bmp_, frame);
    return wholePicturePart(png_->read());
}

LoadedPicture loadPicture(const std::string& fileName, const image::ReadOptions& options)
{
    PictureReader reader = PictureReader::open(fileName, options);
    const image::PixelFormat format = reader.header().format;
    if (format != image::PixelFormat::pf8bit)
        return {image::BitmapBuilder::withoutPixels(format), reader.format()};
    return {reader.read(), reader.format()};
}

PictureFormat formatForName(const std::string& fileName)
{
    constexpr std::string_view png = ".png";
    if (fileName.size() < png.size())
        return PictureFormat::Bmp;
    const std::string_view end = std::string_view(fileName).substr(fileName.size() - png.size());
    for (std::size_t i = 0; i < png.size(); ++i) {
        const char c = end[i];
        if ((c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c) != png[i])
            return PictureFormat::Bmp;
    }
    return PictureFormat::Png;
}

int writePicture(fs::AtomicFile& file, const image::Bitmap& bitmap, PictureFormat format)
{
    if (format == PictureFormat::Png)
        return png::write(file, bitmap);
    bmp::write(file, bitmap);
    return bitmap.empty() ? 0 : bitmap.bitsPerPixel();
}

std::vector<std::uint8_t> encodePicture(const image::Bitmap& bitmap, PictureFormat format)
{
    return format == PictureFormat::Png ? png::encode(bitmap) : bmp::encode(bitmap);
}

void savePicture(const image::Bitmap& bitmap, const std::string& fileName)
{
    fs::AtomicFile file(fileName);
    writePicture(file, bitmap, formatForName(fileName));
    file.commit();
}

}  // namespace palcut::core
