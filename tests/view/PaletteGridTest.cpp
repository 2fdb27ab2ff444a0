/*
 * Draws palettes into a padded byte buffer and compares them pixel by pixel with a separately
 * computed picture. A draw goes through drawPalette into a fresh buffer, and the pixels read back
 * from it must equal what the table and the used flags call for; the parameterized test and the
 * transparency test both work this way. The other tests pin the cell and mark rectangles, count
 * the colours of marked black and white cells, and draw over an earlier picture to see that
 * nothing of it stays. Colour bytes lie in the buffer as red, green, blue.
 */
#include "view/PaletteGrid.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace palcut::view {
namespace {

// Wider than a grid row so that the row padding can be checked untouched.
constexpr std::size_t Stride = GridSide * 3 + 5;
// Fills the buffer before a draw; a padding byte that differs afterwards was written past the end
// of its row.
constexpr std::uint8_t Untouched = 0xA5;

struct Rgb {
    std::uint8_t r, g, b;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};
constexpr Rgb Black{0, 0, 0};
constexpr Rgb White{255, 255, 255};

// The mark as it must appear in cell pixels 5..10: outline, inside, cell colour.
constexpr const char* Mark[6] = {
    ".XXXX.", "XwwwwX", "XwwwwX", "XwwwwX", "XwwwwX", ".XXXX.",
};

std::vector<std::uint8_t> draw(const PaletteTable& table, const ColorFlags& used)
{
    // With a buffer of zeros, a black pixel that was skipped would look drawn; this filling makes
    // it show.
    std::vector<std::uint8_t> buffer(Stride * GridSide, Untouched);
    drawPalette(table, used, buffer.data(), Stride);
    return buffer;
}

Rgb pixelAt(const std::vector<std::uint8_t>& buffer, int x, int y)
{
    // Rows lie Stride bytes apart, padding included, so pixel (2, 1) starts at byte Stride + 6.
    const std::uint8_t* p = buffer.data() + std::size_t(y) * Stride + std::size_t(x) * 3;
    return {p[0], p[1], p[2]};
}

Rgb expectedAt(const PaletteTable& table, const ColorFlags& used, int x, int y)
{
    // Rows of sixteen cells, 16 pixels each way: pixel (250, 20) gives 1 * 16 + 15 = 31.
    const int index = y / 16 * 16 + x / 16;
    const int cx = x % 16;
    const int cy = y % 16;
    const PaletteEntry& e = table[index];
    // Any nonzero flag counts as used. A '.' in the pattern falls through to the cell colour
    // below: cell pixel (5, 5) keeps the colour, (6, 5) is black outline and (6, 6) white inside.
    if (used[index] != 0 && cx >= 5 && cx <= 10 && cy >= 5 && cy <= 10) {
        const char m = Mark[cy - 5][cx - 5];
        if (m == 'X')
            return Black;
        if (m == 'w')
            return White;
    }
    return {e.peRed, e.peGreen, e.peBlue};
}

PaletteTable randomTable(unsigned seed)
{
    // A fixed seed gives the same table on every run, so a failing pixel can be found again; the
    // braces below draw the four bytes in order.
    std::mt19937 rng(seed);
    PaletteTable table{};
    for (auto& e : table)
        e = {std::uint8_t(rng()), std::uint8_t(rng()), std::uint8_t(rng()), std::uint8_t(rng())};
    return table;
}

PaletteTable gradientTable()
{
    PaletteTable table{};
    // The casts wrap at 256: entry 40 becomes (40, 215, 24), since 280 - 256 is 24.
    for (int i = 0; i < PaletteSize; ++i)
        table[i] = {std::uint8_t(i), std::uint8_t(255 - i), std::uint8_t(i * 7), 0};
    return table;
}

ColorFlags flagsWhere(bool (*pred)(int))
{
    ColorFlags flags{};
    // Used entries get 1, 2 or 3 in turn, so a drawing that takes only the value 1 for used would
    // fail.
    for (int i = 0; i < PaletteSize; ++i)
        flags[i] = pred(i) ? std::uint8_t(1 + i % 3) : std::uint8_t(0);
    return flags;
}

struct GridCase {
    std::string name;
    PaletteTable table;
    ColorFlags used;
};

class GridPixels : public ::testing::TestWithParam<GridCase> {};

TEST_P(GridPixels, EveryPixelIsItsCellColourOrTheMark)
{
    const GridCase& c = GetParam();
    const auto buffer = draw(c.table, c.used);
    for (int y = 0; y < GridSide; ++y) {
        for (int x = 0; x < GridSide; ++x)
            ASSERT_EQ(pixelAt(buffer, x, y), expectedAt(c.table, c.used, x, y)) << x << "," << y;
        for (std::size_t pad = GridSide * 3; pad < Stride; ++pad)
            ASSERT_EQ(buffer[std::size_t(y) * Stride + pad], Untouched) << "row " << y;
    }
}

// The last argument turns each case's name into part of the test's name, so names must be unique
// and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Tables, GridPixels,
    ::testing::Values(GridCase{"ZerosNoneUsed", PaletteTable{}, ColorFlags{}},
                      GridCase{"ZerosAllUsed", PaletteTable{}, flagsWhere([](int) { return true; })},
                      GridCase{"GradientEveryThird", gradientTable(), flagsWhere([](int i) { return i % 3 == 0; })},
                      GridCase{"RandomAllUsed", randomTable(1), flagsWhere([](int) { return true; })},
                      GridCase{"RandomEdgesUsed", randomTable(2),
                               flagsWhere([](int i) { return i == 0 || i == 15 || i == 16 || i == 255; })}),
    [](const auto& param) { return param.param.name; });

TEST(PaletteGrid, TransparentEntriesShowACheckeredCorner)
{
    PaletteTable table{};
    for (int i = 0; i < PaletteSize; ++i)
        table[std::size_t(i)] = {std::uint8_t(i), 40, std::uint8_t(255 - i), 0};
    ColorFlags used{};
    // All cells are marked as well. Mark and checkered corner share just cell pixel (10, 5), where
    // the mark's pattern is '.', so neither hides a visible part of the other.
    used.fill(1);
    // Entries 1 and 17 clear and half clear; past the table's end, opaque.
    const std::vector<std::uint8_t> alpha{255, 0,   255, 255, 255, 255, 255, 255, 255,
                                          255, 255, 255, 255, 255, 255, 255, 255, 128};
    std::vector<std::uint8_t> buffer = draw(table, used);
    drawTransparency(alpha, buffer.data(), Stride);
    for (int y = 0; y < GridSide; ++y) {
        for (int x = 0; x < GridSide; ++x) {
            const int index = y / 16 * 16 + x / 16;
            const int cx = x % 16;
            const int cy = y % 16;
            Rgb expected = expectedAt(table, used, x, y);
            if ((index == 1 || index == 17) && cx >= 10 && cy < 6) {
                // Squares of 2 × 2 pixels, white first: cell pixel (10, 0) is white, (12, 0) grey,
                // (12, 2) white again.
                const std::uint8_t v = ((cx - 10) / 2 + cy / 2) % 2 == 0 ? 255 : 0x80;
                expected = {v, v, v};
            }
            ASSERT_EQ(pixelAt(buffer, x, y), expected) << x << "," << y;
        }
    }
}

TEST(PaletteGrid, CellsReadLeftToRightThenTopToBottom)
{
    // Rectangles are left, top, right, bottom, with right and bottom just outside. A mark starts 5
    // pixels into its cell and ends at 11, so cell 255 at 240 has its mark from 245 to 251.
    const struct {
        int index;
        CellRect cell;
        CellRect mark;
    } cases[] = {
        {0, {0, 0, 16, 16}, {5, 5, 11, 11}},
        {15, {240, 0, 256, 16}, {245, 5, 251, 11}},
        {16, {0, 16, 16, 32}, {5, 21, 11, 27}},
        {255, {240, 240, 256, 256}, {245, 245, 251, 251}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cellRect(c.index), c.cell) << c.index;
        EXPECT_EQ(markRect(c.index), c.mark) << c.index;
    }
}

TEST(PaletteGrid, MarkedWhiteCellShowsOnlyTheRingAndMarkedBlackCellOnlyTheInside)
{
    // Entry 0 stays black from the initialization. Its outline cannot be told from the cell, nor
    // the inside from the white cell of entry 1, so each count sees one part of the mark: four
    // sides of 4 pixels, or 4 × 4.
    PaletteTable table{};
    table[1] = {255, 255, 255, 0};
    ColorFlags used{};
    used[0] = used[1] = 1;
    const auto buffer = draw(table, used);

    int whiteCellBlack = 0;
    int blackCellWhite = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const Rgb inBlackCell = pixelAt(buffer, x, y);
            const Rgb inWhiteCell = pixelAt(buffer, 16 + x, y);
            EXPECT_TRUE(inBlackCell == Black || inBlackCell == White);
            EXPECT_TRUE(inWhiteCell == Black || inWhiteCell == White);
            whiteCellBlack += inWhiteCell == Black;
            blackCellWhite += inBlackCell == White;
        }
    EXPECT_EQ(whiteCellBlack, 16);  // the outline ring
    EXPECT_EQ(blackCellWhite, 16);  // the 4 × 4 inside
}

TEST(PaletteGrid, RedrawIsIdenticalAndIgnoresFlagsByteAndEarlierContent)
{
    PaletteTable table = randomTable(3);
    const ColorFlags used = flagsWhere([](int i) { return i % 5 == 1; });
    const auto first = draw(table, used);

    std::vector<std::uint8_t> again(Stride * GridSide, Untouched);
    // Marks every cell first, so that a second draw which left unused cells' middles alone would
    // show old marks.
    drawPalette(PaletteTable{}, flagsWhere([](int) { return true; }), again.data(), Stride);
    drawPalette(table, used, again.data(), Stride);
    EXPECT_EQ(again, first);

    // Inverting changes the flags byte of every entry, while the three colour bytes stay.
    for (auto& e : table)
        e.peFlags = std::uint8_t(~e.peFlags);
    EXPECT_EQ(draw(table, used), first);
}

}  // namespace
}  // namespace palcut::view
