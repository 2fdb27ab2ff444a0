#pragma once

#include <cstdint>

namespace palcut::core {

// A row of 1- or 4-bit pixel indices packed from the most significant bits of
// each byte into `out`, which must start zeroed: the fill bits after the last
// pixel stay 0. Indices must be below 16 at 4 bits; at 1 bit only their
// lowest bit counts.
void packRow(const std::uint8_t* indices, int width, int bitsPerPixel, std::uint8_t* out);

}  // namespace palcut::core
