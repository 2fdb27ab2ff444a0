#pragma once

#include "image/Bitmap.h"

#include <array>
#include <cstdint>

namespace palcut::core {

using image::PaletteEntry;

inline constexpr int PaletteSize = 256;

// The palette table of the picture being worked on: entry i describes index i.
using PaletteTable = std::array<PaletteEntry, PaletteSize>;

// One flag per palette index; non-zero means used.
using ColorFlags = std::array<std::uint8_t, PaletteSize>;

// An opaque 32-bit pixel as the region bitmap holds it: bytes blue, green, red,
// 0xFF in memory (0xFFRRGGBB as a little-endian word).
constexpr std::uint32_t pixelOf(const PaletteEntry& e)
{
    return 0xFF000000u | std::uint32_t(e.peRed) << 16 | std::uint32_t(e.peGreen) << 8 | e.peBlue;
}

inline constexpr std::uint32_t WhitePixel = 0xFFFFFFFFu;

// The colour value of an entry: red in the lowest byte.
constexpr std::uint32_t colorValue(const PaletteEntry& e)
{
    return std::uint32_t(e.peRed) | std::uint32_t(e.peGreen) << 8 | std::uint32_t(e.peBlue) << 16;
}

// The table of an 8-bit picture: its 256-entry palette (shorter palettes are
// completed with black).
PaletteTable paletteTableOf(const image::Bitmap& picture);

}  // namespace palcut::core
