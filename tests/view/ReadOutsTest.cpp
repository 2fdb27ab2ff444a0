#include "view/ReadOuts.h"

#include <gtest/gtest.h>

#include <vector>

namespace palcut::view {
namespace {

using image::Bitmap;

TEST(PointerReadOut, PositionIndexAndColour)
{
    Bitmap picture = Bitmap::indexed(8, 20, 10);
    std::vector<PaletteEntry> palette(PaletteSize);
    palette[17] = {0xFF, 0x00, 0xAA, 0};
    palette[200] = {0x01, 0x02, 0x03, 0};
    picture.setPalette(palette);
    picture.scanLine(9)[19] = 17;
    picture.scanLine(0)[0] = 200;
    const PaletteTable table = core::paletteTableOf(picture);

    EXPECT_EQ(pointerReadOut(&picture, table, {19, 9}), "X 19  Y 9  Index 17  #FF00AA");
    EXPECT_EQ(pointerReadOut(&picture, table, {0, 0}), "X 0  Y 0  Index 200  #010203");
    for (const Point off : {Point{-1, 0}, Point{0, -1}, Point{20, 0}, Point{0, 10}})
        EXPECT_EQ(pointerReadOut(&picture, table, off), "") << off.x << "," << off.y;
    EXPECT_EQ(pointerReadOut(nullptr, table, {0, 0}), "");
    const Bitmap fourBit = Bitmap::indexed(4, 20, 10);
    EXPECT_EQ(pointerReadOut(&fourBit, table, {0, 0}), "");
}

TEST(PointerReadOut, TheWidestHasEveryPlaceOfTheLargestPosition)
{
    EXPECT_EQ(widestPointerReadOut(20000, 10), "X 88888  Y 8  Index 888  #DDDDDD");
    EXPECT_EQ(widestPointerReadOut(10000, 10001), "X 8888  Y 88888  Index 888  #DDDDDD");
    EXPECT_EQ(widestPointerReadOut(0, 0), "X 8  Y 8  Index 888  #DDDDDD");
}

TEST(ZoomReadOut, Text)
{
    EXPECT_EQ(zoomReadOut(1), "Zoom 1\u00D7");
    EXPECT_EQ(zoomReadOut(16), "Zoom 16\u00D7");
}

TEST(PaletteCellTip, IndexColourAndTheEntryItBecomes)
{
    PaletteTable table{};
    table[3] = {0x12, 0x34, 0x56, 0};
    table[40] = {0x28, 0xD7, 0xF6, 9};
    ColorFlags used{};
    for (int i : {3, 7, 40})
        used[std::size_t(i)] = 1;
    EXPECT_EQ(paletteCellTip(3, table, used), "Index 3  #123456\nused: becomes entry 0");
    EXPECT_EQ(paletteCellTip(7, table, used), "Index 7  #000000\nused: becomes entry 1");
    EXPECT_EQ(paletteCellTip(40, table, used), "Index 40  #28D7F6\nused: becomes entry 2");
    EXPECT_EQ(paletteCellTip(5, table, used), "Index 5  #000000");
    used.fill(1);
    EXPECT_EQ(paletteCellTip(255, table, used), "Index 255  #000000\nused: becomes entry 255");
}

TEST(WrittenCellTip, SaysWhenTheEntryIsTransparent)
{
    PaletteTable table{};
    table[9] = {0xFF, 0x00, 0xFF, 0};
    core::WrittenPalette written;  // as before any analysis: no entry is written
    EXPECT_EQ(writtenCellTip(9, table, written, 0), "Index 9  #FF00FF  transparent (alpha 0)");
    EXPECT_EQ(writtenCellTip(9, table, written, 128), "Index 9  #FF00FF  transparent (alpha 128)");
    EXPECT_EQ(writtenCellTip(9, table, written, 255), "Index 9  #FF00FF");
    written.entryOf[9] = 1;
    EXPECT_EQ(writtenCellTip(9, table, written, 0), "Index 9  #FF00FF  transparent (alpha 0)\nused: becomes entry 1");
}

TEST(PaletteIndexAt, CellsReadLeftToRightThenDown)
{
    EXPECT_EQ(paletteIndexAt(0, 0), 0);
    EXPECT_EQ(paletteIndexAt(255, 0), 15);
    EXPECT_EQ(paletteIndexAt(0, 16), 16);
    EXPECT_EQ(paletteIndexAt(15, 15), 0);
    EXPECT_EQ(paletteIndexAt(255, 255), 255);
    EXPECT_EQ(paletteIndexAt(256, 0), -1);
    EXPECT_EQ(paletteIndexAt(0, -1), -1);
}

TEST(ValueBoxSpan, WidensToTheLeftOnly)
{
    EXPECT_EQ(valueBoxSpan(112, 25, 7), (BoxSpan{112, 25}));
    EXPECT_EQ(valueBoxSpan(112, 25, 25), (BoxSpan{112, 25}));
    EXPECT_EQ(valueBoxSpan(112, 25, 31), (BoxSpan{106, 31}));
    EXPECT_EQ(valueBoxSpan(222, 25, 60), (BoxSpan{187, 60}));
}

}  // namespace
}  // namespace palcut::view
