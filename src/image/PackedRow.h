#pragma once

#include <cstdint>

namespace palcut::image {

// Rows of 1-, 2- or 4-bit pixel indices are packed from the most significant
// bits of each byte, the leftmost pixel first, as BMP and PNG files store them.

// Packs a row of one index a byte into `out`, which must start zeroed: the
// fill bits after the last pixel stay 0. Indices must be below 4 at 2 bits
// and below 16 at 4 bits; at 1 bit only their lowest bit counts.
void packRow(const std::uint8_t* indices, int width, int bitsPerPixel, std::uint8_t* out);

// Spreads a packed row to one index a byte; the fill bits are not looked at.
void unpackRow(const std::uint8_t* packed, int width, int bitsPerPixel, std::uint8_t* out);

}  // namespace palcut::image
