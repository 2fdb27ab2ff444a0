/*
 * Packs one-byte palette indices into 4-bit or 1-bit pixels, the leftmost in the highest bits.
 */
#include "PackedRow.h"

namespace palcut::core {

// Pixels are ORed in, so `out` must start zeroed.
void packRow(const std::uint8_t* indices, int width, int bitsPerPixel, std::uint8_t* out)
{
    if (bitsPerPixel == 4) {
        for (int x = 0; x < width; ++x)
            out[x / 2] = std::uint8_t(out[x / 2] | indices[x] << (x % 2 == 0 ? 4 : 0));
    } else {
        for (int x = 0; x < width; ++x)
            out[x / 8] = std::uint8_t(out[x / 8] | (indices[x] & 1) << (7 - x % 8));
    }
}

}  // namespace palcut::core
