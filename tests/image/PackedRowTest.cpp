// Packing 1-, 2- and 4-bit rows a word at a time gives the bytes of packing
// them pixel by pixel, at every width modulo 8 and wherever the row starts;
// unpacking gives the indices back.
#include "image/PackedRow.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace palcut::image {
namespace {

// One pixel at a time, from the most significant bits of each byte.
std::vector<std::uint8_t> packedPixelByPixel(const std::uint8_t* indices, int width, int bitsPerPixel)
{
    std::vector<std::uint8_t> out(std::size_t(width * bitsPerPixel + 7) / 8 + 4, 0);
    for (int x = 0; x < width; ++x) {
        const int bit = x * bitsPerPixel;
        const int value = bitsPerPixel == 1 ? indices[x] & 1 : indices[x];
        out[std::size_t(bit / 8)] = std::uint8_t(out[std::size_t(bit / 8)] | value << (8 - bitsPerPixel - bit % 8));
    }
    return out;
}

TEST(PackedRow, WordAtATimeGivesThePixelByPixelBytesAndUnpacksToTheIndices)
{
    std::mt19937 random(99);
    for (const int bits : {1, 2, 4}) {
        for (int width = 1; width <= 70; ++width) {
            for (int offset = 0; offset < 3; ++offset) {
                SCOPED_TRACE(testing::Message() << bits << " bits, width " << width << ", offset " << offset);
                // At 1 bit any byte may come, only its lowest bit counts; at 2
                // and 4 bits indices below 4 and 16.
                std::vector<std::uint8_t> indices(std::size_t(width + offset));
                for (std::uint8_t& index : indices)
                    index = std::uint8_t(bits == 1 ? random() : random() % (1U << bits));
                const std::uint8_t* row = indices.data() + offset;
                std::vector<std::uint8_t> out(std::size_t(width * bits + 7) / 8 + 4, 0);
                packRow(row, width, bits, out.data());
                ASSERT_EQ(out, packedPixelByPixel(row, width, bits));

                // Set fill bits are not read back as pixels.
                out[std::size_t(width * bits / 8)] |= std::uint8_t(0xFF >> (width * bits % 8));
                std::vector<std::uint8_t> back(std::size_t(width) + 1, 0xEE);
                unpackRow(out.data(), width, bits, back.data());
                for (int x = 0; x < width; ++x)
                    ASSERT_EQ(back[std::size_t(x)], row[x] & ((1 << bits) - 1)) << "pixel " << x;
                EXPECT_EQ(back[std::size_t(width)], 0xEE);
            }
        }
    }
}

}  // namespace
}  // namespace palcut::image
