#include "PackedRow.h"

#include <bit>
#include <cstring>

namespace palcut::core {

namespace {

// Eight indices a word at a time: the bytes of a little-endian word are the
// pixels from left to right.
constexpr bool WordAtATime = std::endian::native == std::endian::little;

std::uint64_t eightIndices(const std::uint8_t* indices)
{
    std::uint64_t word;
    std::memcpy(&word, indices, sizeof word);
    return word;
}

// Two pixels to a byte, the left one in the high nibble: pair each byte with
// the next in one 16-bit lane, then close the gaps between the lanes.
std::uint32_t packFourBits(std::uint64_t pixels)
{
    std::uint64_t pairs = ((pixels << 4) | (pixels >> 8)) & 0x00FF00FF00FF00FFULL;
    pairs = (pairs | (pairs >> 8)) & 0x0000FFFF0000FFFFULL;
    return std::uint32_t(pairs | (pairs >> 16));
}

// Eight pixels to a byte, the leftmost in bit 7: the multiplication moves the
// low bit of byte i to bit 63 - i, and no two of its terms meet.
std::uint8_t packOneBit(std::uint64_t pixels)
{
    return std::uint8_t(((pixels & 0x0101010101010101ULL) * 0x8040201008040201ULL) >> 56);
}

}  // namespace

void packRow(const std::uint8_t* indices, int width, int bitsPerPixel, std::uint8_t* out)
{
    int x = 0;
    if (bitsPerPixel == 4) {
        if constexpr (WordAtATime) {
            for (; x + 8 <= width; x += 8) {
                const std::uint32_t packed = packFourBits(eightIndices(indices + x));
                std::memcpy(out + x / 2, &packed, sizeof packed);
            }
        }
        for (; x < width; ++x)
            out[x / 2] = std::uint8_t(out[x / 2] | indices[x] << (x % 2 == 0 ? 4 : 0));
    } else {
        if constexpr (WordAtATime) {
            for (; x + 8 <= width; x += 8)
                out[x / 8] = packOneBit(eightIndices(indices + x));
        }
        for (; x < width; ++x)
            out[x / 8] = std::uint8_t(out[x / 8] | (indices[x] & 1) << (7 - x % 8));
    }
}

}  // namespace palcut::core
