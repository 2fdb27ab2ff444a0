#include "PictureFile.h"

#include "bmp/BmpFile.h"
#include "png/PngFile.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace palcut::core {

namespace {

// Whether the file is a regular one that begins with the PNG signature.
// Anything that cannot be looked at is left to the BMP reader to refuse,
// with its reason; a FIFO or device is never opened for reading here.
bool beginsAsPng(const std::string& fileName)
{
    struct stat info {};
    if (::stat(fileName.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    std::array<std::uint8_t, png::kSignatureSize> first{};
    ssize_t got = 0;
    do {
        got = ::pread(fd, first.data(), first.size(), 0);
    } while (got < 0 && errno == EINTR);
    ::close(fd);
    return got == ssize_t(first.size()) && png::hasSignature(first);
}

}  // namespace

const char* formatName(PictureFormat format)
{
    return format == PictureFormat::Png ? "PNG" : "BMP";
}

const char* extensionOf(PictureFormat format)
{
    return format == PictureFormat::Png ? ".png" : ".bmp";
}

PictureFormat formatOfFile(const std::string& fileName)
{
    return beginsAsPng(fileName) ? PictureFormat::Png : PictureFormat::Bmp;
}

image::Bitmap readPicture(const std::string& fileName, PictureFormat format, const image::ReadOptions& options)
{
    if (format == PictureFormat::Png)
        return png::loadFromFile(fileName, options);
    return bmp::loadFromFile(fileName, options);
}

LoadedPicture loadPicture(const std::string& fileName, const image::ReadOptions& options)
{
    const PictureFormat format = formatOfFile(fileName);
    return {readPicture(fileName, format, options), format};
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
