#include "PackedRow.h"

#include <array>
#include <bit>
#include <cstring>

namespace palcut::image {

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

// Four pixels to a byte, the leftmost in the top two bits: pairs of pixels
// become nibbles in 16-bit lanes, pairs of nibbles bytes in 32-bit lanes.
std::uint16_t packTwoBits(std::uint64_t pixels)
{
    std::uint64_t nibbles = ((pixels << 2) | (pixels >> 8)) & 0x000F000F000F000FULL;
    nibbles = ((nibbles << 4) | (nibbles >> 16)) & 0x000000FF000000FFULL;
    return std::uint16_t(nibbles | (nibbles >> 24));
}

// Eight pixels to a byte, the leftmost in bit 7: the multiplication moves the
// low bit of byte i to bit 63 - i, and no two of its terms meet.
std::uint8_t packOneBit(std::uint64_t pixels)
{
    return std::uint8_t(((pixels & 0x0101010101010101ULL) * 0x8040201008040201ULL) >> 56);
}

// Eight pixels a word at a time where whole words fit, then the rest one by one.
template <int Bits, typename Pack>
void packWith(const std::uint8_t* indices, int width, std::uint8_t* out, Pack pack)
{
    int x = 0;
    if constexpr (WordAtATime) {
        for (; x + 8 <= width; x += 8) {
            const auto packed = pack(eightIndices(indices + x));
            std::memcpy(out + x * Bits / 8, &packed, sizeof packed);
        }
    }
    constexpr int perByte = 8 / Bits;
    for (; x < width; ++x)
        out[x / perByte] =
            std::uint8_t(out[x / perByte] | (indices[x] & ((1 << Bits) - 1)) << (8 - Bits * (x % perByte + 1)));
}

// The pixels of every packed byte, leftmost first: a whole byte is spread
// by one copy from its entry.
template <int Bits>
constexpr auto kSpread = [] {
    constexpr int perByte = 8 / Bits;
    std::array<std::array<std::uint8_t, perByte>, 256> table{};
    for (unsigned byte = 0; byte < 256; ++byte)
        for (int i = 0; i < perByte; ++i)
            table[byte][i] = std::uint8_t(byte >> (8 - Bits * (i + 1)) & ((1U << Bits) - 1));
    return table;
}();

template <int Bits>
void unpackWith(const std::uint8_t* packed, int width, std::uint8_t* out)
{
    constexpr int perByte = 8 / Bits;
    const int whole = width / perByte;
    for (int i = 0; i < whole; ++i)
        std::memcpy(out + i * perByte, kSpread<Bits>[packed[i]].data(), perByte);
    // The last byte's pixels without its fill bits.
    if (const int rest = width % perByte; rest != 0)
        std::memcpy(out + whole * perByte, kSpread<Bits>[packed[whole]].data(), static_cast<std::size_t>(rest));
}

}  // namespace

void packRow(const std::uint8_t* indices, int width, int bitsPerPixel, std::uint8_t* out)
{
    if (bitsPerPixel == 4)
        packWith<4>(indices, width, out, packFourBits);
    else if (bitsPerPixel == 2)
        packWith<2>(indices, width, out, packTwoBits);
    else
        packWith<1>(indices, width, out, packOneBit);
}

void unpackRow(const std::uint8_t* packed, int width, int bitsPerPixel, std::uint8_t* out)
{
    if (bitsPerPixel == 4)
        unpackWith<4>(packed, width, out);
    else if (bitsPerPixel == 2)
        unpackWith<2>(packed, width, out);
    else
        unpackWith<1>(packed, width, out);
}

}  // namespace palcut::image
