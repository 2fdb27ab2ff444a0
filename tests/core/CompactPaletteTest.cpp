#include "core/CompactPalette.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace palcut::core {
namespace {

using image::Bitmap;

int indexAt(const Bitmap& b, int x, int y)
{
    const std::uint8_t* row = b.scanLine(y);
    switch (b.bitsPerPixel()) {
    case 1:
        return row[x / 8] >> (7 - x % 8) & 1;
    case 4:
        return row[x / 2] >> (x % 2 == 0 ? 4 : 0) & 0xF;
    default:
        return row[x];
    }
}

// Every bit after a row's last pixel, up to the row's stride, is 0.
void expectZeroFill(const Bitmap& b)
{
    const std::size_t usedBits = std::size_t(b.width()) * std::size_t(b.bitsPerPixel());
    for (int y = 0; y < b.height(); ++y)
        for (std::size_t bit = usedBits; bit < b.stride() * 8; ++bit)
            ASSERT_EQ(b.scanLine(y)[bit / 8] >> (7 - bit % 8) & 1, 0) << "row " << y << " bit " << bit;
}

int nearestReference(std::uint32_t pixel, const std::vector<PaletteEntry>& table)
{
    int best = 0;
    long bestDistance = -1;
    for (std::size_t i = 0; i < table.size(); ++i) {
        const long dr = long(pixel >> 16 & 0xFF) - table[i].peRed;
        const long dg = long(pixel >> 8 & 0xFF) - table[i].peGreen;
        const long db = long(pixel & 0xFF) - table[i].peBlue;
        const long d = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || d < bestDistance) {
            bestDistance = d;
            best = int(i);
        }
    }
    return best;
}

Region regionOf(int width, int height, const std::vector<std::uint32_t>& pixels)
{
    Region r(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            r.row(y)[x] = pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)];
    return r;
}

PaletteTable distinctTable()
{
    PaletteTable t{};
    for (int i = 0; i < PaletteSize; ++i)
        t[i] = {std::uint8_t(i), std::uint8_t(i * 3 + 1), std::uint8_t(255 - i), std::uint8_t(i ^ 0x5A)};
    return t;
}

TEST(OutputBitsPerPixel, FollowsTheDepthTable)
{
    const struct {
        int bitDepth, bits;
    } rows[] = {{-1, 8}, {0, 8}, {1, 1}, {2, 4}, {3, 4}, {4, 4}, {5, 8}, {8, 8}, {9, 8}};
    for (const auto& r : rows)
        EXPECT_EQ(outputBitsPerPixel(r.bitDepth), r.bits) << "bit depth " << r.bitDepth;
}

// The road from picture to output: a picture drawn from some source indices,
// analysed and converted.
struct Road {
    std::vector<std::uint8_t> sourceIndices;
    int bits;
};

class OutputOfUsedColours : public ::testing::TestWithParam<Road> {};

TEST_P(OutputOfUsedColours, TableStartsWithUsedColoursAndPixelsTakeTheirRank)
{
    const auto& [sourceIndices, bits] = GetParam();
    const PaletteTable table = distinctTable();
    Bitmap picture = Bitmap::indexed(8, 13, 5);
    picture.setPalette(table);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 13; ++x)
            picture.scanLine(y)[x] = sourceIndices[std::size_t(x * 7 + y) % sourceIndices.size()];

    const Analysis a = analyseRegion(&picture, paletteTableOf(picture), {0, 0, 13, 5});
    const Bitmap out = outputBitmap(a.region, a.used, a.bitDepth, paletteTableOf(picture));

    ASSERT_EQ(out.bitsPerPixel(), bits);
    ASSERT_EQ(out.width(), 13);
    ASSERT_EQ(out.height(), 5);
    std::vector<PaletteEntry> expectedTable = Bitmap::defaultColorTable(bits);
    std::vector<int> rank(PaletteSize, -1);
    for (std::size_t k = 0; k < sourceIndices.size(); ++k) {
        const PaletteEntry& e = table[sourceIndices[k]];
        expectedTable[k] = {e.peRed, e.peGreen, e.peBlue, 0};
        rank[sourceIndices[k]] = int(k);
    }
    EXPECT_EQ(out.palette(), expectedTable);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 13; ++x)
            ASSERT_EQ(indexAt(out, x, y), rank[picture.scanLine(y)[x]]) << x << "," << y;
    expectZeroFill(out);
}

// Source indices in ascending order, so each one's rank is its position.
INSTANTIATE_TEST_SUITE_P(Depths, OutputOfUsedColours,
                         ::testing::Values(Road{{3, 7, 40}, 4}, Road{{9}, 8}, Road{{2, 200}, 1},
                                           Road{{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, 4},
                                           Road{{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}, 8}));

TEST(OutputBitmap, NothingUsedGivesBlackAndWhiteWithNearestPixels)
{
    const Region region = regionOf(3, 1, {WhitePixel, 0xFF101010u, 0xFFC0C0C0u});
    const Bitmap out = outputBitmap(region, ColorFlags{}, 1, distinctTable());
    ASSERT_EQ(out.bitsPerPixel(), 1);
    EXPECT_EQ(out.palette(), Bitmap::defaultColorTable(1));
    EXPECT_EQ(indexAt(out, 0, 0), 1);
    EXPECT_EQ(indexAt(out, 1, 0), 0);
    EXPECT_EQ(indexAt(out, 2, 0), 1);
}

TEST(ConvertRegion, NearestColourOfTheWholeTableTiesToTheLowestIndex)
{
    const struct {
        const char* what;
        int bits;
        std::vector<PaletteEntry> palette;
        std::vector<std::uint8_t> alpha;
        std::uint32_t pixel;
        int index;
    } cases[] = {
        {"palette colour", 4, {{10, 20, 30, 0}, {40, 50, 60, 0}}, {}, 0xFF28323Cu, 1},
        {"repeated palette colour", 4, {{5, 5, 5, 0}, {9, 9, 9, 0}, {5, 5, 5, 0}}, {}, 0xFF050505u, 0},
        {"palette colour also a later default", 4, {{255, 255, 255, 0}}, {}, WhitePixel, 0},
        {"default entry nearer than the palette", 4, {{200, 0, 0, 0}}, {}, 0xFFFF0000u, 9},
        {"tie between palette entries", 1, {{10, 10, 10, 0}, {30, 30, 30, 0}}, {}, 0xFF141414u, 0},
        {"tie between palette and default", 4, {{0, 0, 0, 0}}, {}, 0xFF400000u, 0},
        {"no palette at 8 bits", 8, {}, {}, 0xFF333333u, 16 + 36 + 6 + 1},
        // The fourth byte is the opacity: equal colours of another opacity are other colours.
        {"opaque pixel, transparent entry first", 4, {{5, 5, 5, 0}, {5, 5, 5, 0}}, {0}, 0xFF050505u, 1},
        {"transparent pixel, transparent entry", 4, {{5, 5, 5, 0}, {5, 5, 5, 0}}, {0}, 0x00050505u, 0},
        {"half-opaque pixel", 4, {{5, 5, 5, 0}, {5, 5, 5, 0}, {5, 5, 5, 0}}, {0, 128}, 0x80050505u, 1},
        {"transparent pixel, no transparent entry: the nearest colour", 8, {{1, 2, 3, 0}}, {}, 0x00010203u, 0},
        {"opacity counts in the distance", 4, {{0, 0, 0, 0}, {40, 0, 0, 0}}, {0}, 0xFF000000u, 1},
    };
    for (const auto& c : cases) {
        const Bitmap out = convertRegion(regionOf(1, 1, {c.pixel}), c.bits, c.palette, c.alpha);
        EXPECT_EQ(indexAt(out, 0, 0), c.index) << c.what;
        EXPECT_EQ(out.alpha(), c.alpha) << c.what;
    }
}

TEST(ConvertRegion, ManyDistinctColoursMatchTheNearestScan)
{
    std::mt19937 rng(5);
    const int width = 301;
    const int height = 200;
    std::vector<std::uint32_t> pixels(std::size_t(width) * height);
    for (auto& p : pixels)
        p = 0xFF000000u | (rng() & 0x00FFFFFFu);
    std::vector<PaletteEntry> palette(40);
    for (auto& e : palette)
        e = {std::uint8_t(rng()), std::uint8_t(rng()), std::uint8_t(rng()), 0};

    for (const int bits : {1, 4, 8}) {
        const Bitmap out = convertRegion(regionOf(width, height, pixels), bits, palette);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                ASSERT_EQ(indexAt(out, x, y), nearestReference(pixels[std::size_t(y) * width + x], out.palette()))
                    << bits << " bits at " << x << "," << y;
        expectZeroFill(out);
    }
}

TEST(ConvertRegion, EmptyRegionGivesBitmapWithoutPixels)
{
    const std::vector<PaletteEntry> palette{{1, 2, 3, 4}};
    for (const Region& r : {Region(), Region(0, 4), Region(4, 0)}) {
        const Bitmap out = convertRegion(r, 4, palette);
        EXPECT_TRUE(out.empty());
        EXPECT_EQ(out.palette()[0], (PaletteEntry{1, 2, 3, 0}));
    }
}

}  // namespace
}  // namespace palcut::core
