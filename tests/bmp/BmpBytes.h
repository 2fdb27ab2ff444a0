#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace palcut::bmp::test {

// The fields of a BMP file to be put together byte by byte, so that a test can
// state every value the reader sees. Defaults: a 2 x 2 8-bit BI_RGB file with a
// 40-byte header and no colour table.
struct BmpSpec {
    std::uint32_t headerSize = 40;  // 12 gives the core layout
    std::int32_t width = 2;
    std::int32_t height = 2;
    std::uint16_t planes = 1;
    std::uint16_t bitCount = 8;
    std::uint32_t compression = 0;
    std::uint32_t sizeImage = 0;
    std::uint32_t clrUsed = 0;
    std::optional<std::uint32_t> offBits;  // default: where the pixels follow
    std::vector<std::uint8_t> masks;  // written between header and table
    std::vector<std::uint8_t> table;  // colour-table bytes as stored
    std::vector<std::uint8_t> gap;  // bytes between table and pixels
    std::vector<std::uint8_t> pixels;
};

inline void put(std::vector<std::uint8_t>& out, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

inline std::vector<std::uint8_t> bmpBytes(const BmpSpec& spec)
{
    std::vector<std::uint8_t> header;
    put(header, spec.headerSize, 4);
    if (spec.headerSize == 12) {
        put(header, static_cast<std::uint32_t>(spec.width), 2);
        put(header, static_cast<std::uint32_t>(spec.height), 2);
        put(header, spec.planes, 2);
        put(header, spec.bitCount, 2);
    } else {
        put(header, static_cast<std::uint32_t>(spec.width), 4);
        put(header, static_cast<std::uint32_t>(spec.height), 4);
        put(header, spec.planes, 2);
        put(header, spec.bitCount, 2);
        put(header, spec.compression, 4);
        put(header, spec.sizeImage, 4);
        put(header, 0, 8);
        put(header, spec.clrUsed, 4);
        put(header, 0, 4);
        header.resize(spec.headerSize, 0);
    }
    const std::uint32_t pixelStart =
        static_cast<std::uint32_t>(14 + header.size() + spec.masks.size() + spec.table.size() + spec.gap.size());
    std::vector<std::uint8_t> file{'B', 'M'};
    put(file, static_cast<std::uint32_t>(pixelStart + spec.pixels.size()), 4);
    put(file, 0, 4);
    put(file, spec.offBits.value_or(pixelStart), 4);
    const std::vector<std::uint8_t>* parts[] = {&header, &spec.masks, &spec.table, &spec.gap, &spec.pixels};
    for (const auto* part : parts) {
        file.insert(file.end(), part->begin(), part->end());
    }
    return file;
}

// Little-endian fields of written files.
inline std::uint32_t u32At(std::span<const std::uint8_t> bytes, std::size_t offset)
{
    return bytes[offset] | bytes[offset + 1] << 8 | bytes[offset + 2] << 16 |
        static_cast<std::uint32_t>(bytes[offset + 3]) << 24;
}

inline std::uint16_t u16At(std::span<const std::uint8_t> bytes, std::size_t offset)
{
    return static_cast<std::uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
}

}  // namespace palcut::bmp::test
