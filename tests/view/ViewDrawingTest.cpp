#include "view/ViewDrawing.h"
#include "view/ViewZoom.h"

#include "CoveredPixels.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <utility>

namespace palcut::view {
namespace {

// Where the pieces put ink, each device pixel at most once.
std::map<Pixel, Ink> inked(const std::vector<InkedRect>& pieces)
{
    std::map<Pixel, Ink> ink;
    for (const InkedRect& piece : pieces)
        for (long long y = piece.rect.top; y < piece.rect.bottom(); ++y)
            for (long long x = piece.rect.left; x < piece.rect.right(); ++x)
                EXPECT_TRUE(ink.emplace(Pixel{x, y}, piece.ink).second) << "twice at " << x << "," << y;
    return ink;
}

constexpr DeviceRect Everywhere{-1000, -1000, 4000, 4000};

TEST(FrameBorder, AtOneTimesEveryOtherPixelOfTheOutermostRing)
{
    // A 3 × 3 frame: the four corners, x + y even in frame coordinates.
    const auto dots = inked(frameBorder({10, 20, 3, 3}, DeviceScale(1, 1.0), Everywhere));
    EXPECT_EQ(
        dots,
        (std::map<Pixel, Ink>{{{10, 20}, Ink::Red}, {{12, 20}, Ink::Red}, {{10, 22}, Ink::Red}, {{12, 22}, Ink::Red}}));
    // A 4 × 3 frame: top row 0 and 2, bottom row (y 2) 0 and 2, the right column's middle (3 + 1).
    const auto wider = inked(frameBorder({0, 0, 4, 3}, DeviceScale(1, 1.0), Everywhere));
    EXPECT_EQ(wider.size(), 5u);
    EXPECT_TRUE(wider.count({3, 1}));
    EXPECT_FALSE(wider.count({1, 1}));  // the inside stays clear
    // One row or one column: no ring pixel counted twice.
    EXPECT_EQ(inked(frameBorder({0, 0, 5, 1}, DeviceScale(1, 1.0), Everywhere)).size(), 3u);
    EXPECT_EQ(inked(frameBorder({0, 0, 1, 5}, DeviceScale(1, 1.0), Everywhere)).size(), 3u);
}

TEST(FrameBorder, AtOneTimesOnAScaledScreenEachDotIsItsPixelsBlock)
{
    const auto dots = frameBorder({1, 1, 3, 3}, DeviceScale(1, 2.0), Everywhere);
    ASSERT_EQ(dots.size(), 4u);
    EXPECT_EQ(dots.front().rect, (DeviceRect{2, 2, 2, 2}));
    // Left and top dots are as thick as right and bottom ones.
    for (const InkedRect& dot : dots)
        EXPECT_EQ(dot.rect.width * dot.rect.height, 4);
}

TEST(FrameBorder, NothingForAFrameWithoutPixels)
{
    EXPECT_TRUE(frameBorder({5, 5, 0, 3}, DeviceScale(1, 1.0), Everywhere).empty());
    EXPECT_TRUE(frameBorder({5, 5, 3, 0}, DeviceScale(8, 1.0), Everywhere).empty());
}

struct RingCase {
    int zoom;
    double ratio;
    Rect frame;
};

class FrameBorderRing : public ::testing::TestWithParam<RingCase> {};

// From 2× on: exactly the device pixels around the frame's blocks, one deep,
// none of the frame's own, red and white in dashes of DashLength.
TEST_P(FrameBorderRing, OneDevicePixelJustOutsideTheFrame)
{
    const RingCase c = GetParam();
    const DeviceScale scale(c.zoom, c.ratio);
    const DeviceRect block = scale.blockOf(c.frame);
    const auto ink = inked(frameBorder(c.frame, scale, Everywhere));

    std::set<Pixel> ring;
    for (long long x = block.left - 1; x <= block.right(); ++x) {
        ring.insert({x, block.top - 1});
        ring.insert({x, block.bottom()});
    }
    for (long long y = block.top; y < block.bottom(); ++y) {
        ring.insert({block.left - 1, y});
        ring.insert({block.right(), y});
    }
    std::set<Pixel> drawn;
    for (const auto& [pixel, colour] : ink) {
        drawn.insert(pixel);
        const bool horizontal = pixel.second == block.top - 1 || pixel.second == block.bottom();
        const long long along = horizontal ? pixel.first : pixel.second;
        const long long dash = (along >= 0 ? along : along - DashLength + 1) / DashLength;
        EXPECT_EQ(colour, dash % 2 == 0 ? Ink::Red : Ink::White) << pixel.first << "," << pixel.second;
    }
    EXPECT_EQ(drawn, ring);

    // Only the visible part is given, and all of it.
    const DeviceRect visible{block.left + 3, block.top - 5, 7, block.height};
    std::set<Pixel> clipped;
    for (const Pixel& p : ring)
        if (p.first >= visible.left && p.first < visible.right() && p.second >= visible.top &&
            p.second < visible.bottom())
            clipped.insert(p);
    std::set<Pixel> drawnClipped;
    for (const auto& [pixel, colour] : inked(frameBorder(c.frame, scale, visible)))
        drawnClipped.insert(pixel);
    EXPECT_EQ(drawnClipped, clipped);
}

INSTANTIATE_TEST_SUITE_P(ZoomsAndScreens, FrameBorderRing,
                         ::testing::Values(RingCase{2, 1.0, {3, 4, 5, 6}}, RingCase{8, 1.0, {0, 0, 1, 1}},
                                           RingCase{8, 2.0, {10, 20, 2, 3}}, RingCase{16, 1.0, {-2, -3, 4, 2}},
                                           RingCase{3, 1.25, {7, 1, 3, 9}}, RingCase{6, 1.5, {5, 5, 2, 2}},
                                           RingCase{12, 1.25, {-1, 0, 1, 1}}, RingCase{4, 1.5, {1, 1, 17, 1}}));

TEST(PixelGrid, LinesBetweenPixelsOnly)
{
    // 3 × 2 pixels at 8×: columns 8 and 16 down the picture, row 8 across it.
    const std::set<Pixel> lines = covered(pixelGridLines(3, 2, DeviceScale(8, 1.0), Everywhere));
    std::set<Pixel> expected;
    for (long long y = 0; y < 16; ++y) {
        expected.insert({8, y});
        expected.insert({16, y});
    }
    for (long long x = 0; x < 24; ++x)
        expected.insert({x, 8});
    EXPECT_EQ(lines, expected);
}

TEST(PixelGrid, OnlyTheVisiblePart)
{
    const DeviceRect visible{100, 50, 30, 20};
    const auto lines = pixelGridLines(1000, 1000, DeviceScale(12, 1.0), visible);
    // Columns 108 and 120, rows 60: each only as long as the visible part.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], (DeviceRect{108, 50, 1, 20}));
    EXPECT_EQ(lines[1], (DeviceRect{120, 50, 1, 20}));
    EXPECT_EQ(lines[2], (DeviceRect{100, 60, 30, 1}));
    EXPECT_TRUE(pixelGridLines(10, 10, DeviceScale(8, 1.0), {200, 0, 10, 10}).empty());
}

TEST(TileGridLines, TouchingTilesShareOneLine)
{
    // 16 × 16 tiles over 40 × 20: two columns and one row of whole tiles.
    const TileGrid grid(40, 20, 16, 16, {0, 0}, {0, 0});
    const std::set<Pixel> lines = covered(tileGridLines(grid, DeviceScale(1, 1.0), Everywhere));
    std::set<Pixel> expected;
    for (long long y = 0; y < 16; ++y)
        for (long long x : {0, 16, 31})
            expected.insert({x, y});
    for (long long x = 0; x < 32; ++x)
        for (long long y : {0, 15})
            expected.insert({x, y});
    EXPECT_EQ(lines, expected);
}

TEST(TileGridLines, SpacedTilesEachHaveTheirOwnOutline)
{
    // 4 × 3 tiles at offset 2,1 with spacing 1,2 over 12 × 10: tiles at x 2, 7 and y 1, 6.
    const TileGrid grid(12, 10, 4, 3, {2, 1}, {1, 2});
    ASSERT_EQ(grid.columns(), 2);
    ASSERT_EQ(grid.rows(), 2);
    const std::set<Pixel> lines = covered(tileGridLines(grid, DeviceScale(1, 1.0), Everywhere));
    std::set<Pixel> expected;
    for (const int left : {2, 7})
        for (const int top : {1, 6})
            for (int y = top; y < top + 3; ++y)
                for (int x = left; x < left + 4; ++x)
                    if (x == left || x == left + 3 || y == top || y == top + 2)
                        expected.insert({x, y});
    EXPECT_EQ(lines, expected);
}

TEST(TileGridLines, AtZoomTheLinesAreOneDevicePixel)
{
    const TileGrid grid(64, 64, 16, 16, {0, 0}, {0, 0});
    const DeviceScale scale(8, 2.0);
    const auto lines = tileGridLines(grid, scale, {0, 0, 300, 300});
    for (const DeviceRect& line : lines)
        EXPECT_TRUE(line.width == 1 || line.height == 1);
    const std::set<Pixel> pixels = covered(lines);
    EXPECT_TRUE(pixels.count({256, 10}));  // the second column's first device column
    EXPECT_FALSE(pixels.count({255, 10}));  // not the first tile's last
    EXPECT_TRUE(tileGridLines(TileGrid(8, 8, 16, 16, {0, 0}, {0, 0}), scale, Everywhere).empty());
}

}  // namespace
}  // namespace palcut::view
