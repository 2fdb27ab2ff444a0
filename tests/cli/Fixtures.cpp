#include "Fixtures.h"

#include "bmp/BmpFile.h"
#include "png/PngFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <sys/mount.h>
#include <sys/statvfs.h>

namespace palcut::cli::test {

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "palcut-cli-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
}

TempDir::~TempDir()
{
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
}

SmallDisk::SmallDisk(long long bytes)
{
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
    mounted_ = ::mount("tmpfs", root_.root().c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
    if (!mounted_)
        why_ = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
}

SmallDisk::~SmallDisk()
{
    if (mounted_)
        ::umount2(root_.root().c_str(), MNT_DETACH);
}

void SmallDisk::fill(const std::string& name, long long pages) const
{
    struct statvfs space {};
    if (::statvfs(root_.root().c_str(), &space) != 0)
        throw std::runtime_error("statvfs failed");
    const long long free = static_cast<long long>(space.f_bavail) - pages;
    if (free < 0)
        throw std::runtime_error("the disk is fuller than asked");
    writeBytes(path(name), std::vector<std::uint8_t>(std::size_t(free) * space.f_bsize, 0xAA));
}

core::PaletteTable distinctPalette()
{
    core::PaletteTable table{};
    for (int i = 0; i < core::PaletteSize; ++i)
        table[i] = {std::uint8_t(i), std::uint8_t(255 - i), std::uint8_t(i * 3), 0};
    return table;
}

image::Bitmap makePicture(int width, int height, const core::PaletteTable& palette,
                          const std::function<std::uint8_t(int x, int y)>& indexAt)
{
    image::Bitmap picture = image::Bitmap::indexed(8, width, height);
    picture.setPalette(palette);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.scanLine(y)[x] = indexAt(x, y);
    return picture;
}

void writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

std::vector<std::uint8_t> readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string readText(const std::string& path)
{
    const std::vector<std::uint8_t> bytes = readBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

std::string writePicture(const std::string& path, const image::Bitmap& picture)
{
    writeBytes(path, bmp::encode(picture));
    return path;
}

std::string writePngPicture(const std::string& path, const image::Bitmap& picture)
{
    writeBytes(path, png::encode(picture));
    return path;
}

std::string testData(const std::string& name)
{
    return std::string(PALCUT_TEST_DATA) + "/" + name;
}

std::vector<int> indicesOf(const image::Bitmap& bitmap)
{
    const int bits = bitmap.bitsPerPixel();
    std::vector<int> indices;
    for (int y = 0; y < bitmap.height(); ++y) {
        const std::uint8_t* row = bitmap.scanLine(y);
        for (int x = 0; x < bitmap.width(); ++x) {
            const int bit = x * bits;
            const int shift = 8 - bits - bit % 8;
            indices.push_back((row[bit / 8] >> shift) & ((1 << bits) - 1));
        }
    }
    return indices;
}

std::vector<std::string> listFolder(const std::string& path)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace palcut::cli::test
