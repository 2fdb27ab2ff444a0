#pragma once

#include "image/Bitmap.h"

namespace palcut::image::test {

// Pixel values of 1-, 4- and 8-bit bitmaps, packed from the high bits.
inline int indexAt(const Bitmap& bitmap, int x, int y)
{
    const int bits = bitmap.bitsPerPixel();
    const int bit = x * bits;
    const int shift = 8 - bits - bit % 8;
    return (bitmap.scanLine(y)[bit / 8] >> shift) & ((1 << bits) - 1);
}

inline void setIndex(Bitmap& bitmap, int x, int y, int value)
{
    const int bits = bitmap.bitsPerPixel();
    const int bit = x * bits;
    const int shift = 8 - bits - bit % 8;
    const int mask = ((1 << bits) - 1) << shift;
    std::uint8_t& byte = bitmap.scanLine(y)[bit / 8];
    byte = static_cast<std::uint8_t>((byte & ~mask) | ((value << shift) & mask));
}

}  // namespace palcut::image::test
