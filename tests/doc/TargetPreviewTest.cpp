#include "doc/TargetPreview.h"

#include "bmp/BmpFile.h"
#include "support/Pictures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace palcut::doc {
namespace {

using core::Point;
using core::Rect;

// Tile A: three bands, different under every flip.
int tileA(int x, int y)
{
    return x < 3 ? 1 : y < 4 ? 2 : 3;
}

// 32 x 16: 4 x 2 tiles of 8 x 8. Row 0: A, A flipped horizontally, A again,
// a tile of its own; row 1: A flipped vertically, A flipped both ways, a
// tile of other colours, which `broken` makes one of 20 colours.
int sheetIndex(int x, int y, bool broken)
{
    const int tx = x / 8;
    const int ty = y / 8;
    const int px = x % 8;
    const int py = y % 8;
    if (ty == 0)
        return tx == 1 ? tileA(7 - px, py) : tx == 3 ? 4 + (px + py) % 2 : tileA(px, py);
    if (tx == 0)
        return tileA(px, 7 - py);
    if (tx == 1)
        return tileA(7 - px, 7 - py);
    if (tx == 2)
        return broken ? 10 + (px + 8 * py) % 20 : 6 + (px * py) % 3;
    return tileA(px, py);
}

class TargetPreviewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const bool broken : {false, true})
            bmp::saveToFile(support::eightBit(32, 16, support::distinctPalette(),
                                              [broken](int x, int y) { return sheetIndex(x, y, broken); }),
                            path(broken ? "broken.bmp" : "sheet.bmp"));
        sheet.load(path("sheet.bmp"));
    }
    std::string path(const std::string& name) const { return temp_.path(name); }
    void setTarget(const std::string& name)
    {
        core::TileSettings tiles = sheet.tiles();
        tiles.target = name;
        sheet.setTiles(tiles);
    }

    const support::TempDir temp_{"palcut-target-preview"};
    Sheet sheet;
    TargetPreview preview;
};

TEST_F(TargetPreviewTest, NoTargetConvertsNothing)
{
    EXPECT_FALSE(preview.update(sheet, Change::Picture));
    EXPECT_FALSE(preview.active());
    EXPECT_EQ(preview.summary(), "");
    EXPECT_EQ(preview.tileTip({1, 1}), "");
    // A target set and taken away again.
    setTarget("snes4");
    EXPECT_TRUE(preview.update(sheet, {}));
    setTarget("");
    EXPECT_TRUE(preview.update(sheet, {}));
    EXPECT_FALSE(preview.active());
}

TEST_F(TargetPreviewTest, TheGridBecomesTheTargetsTiles)
{
    core::TileSettings tiles{{16, 12, {3, 2}, {1, 1}}, true, false, "gbc"};
    sheet.setTiles(tiles);
    EXPECT_EQ(sheet.tiles().layout, (core::TileLayout{8, 8, {0, 0}, {0, 0}}));
    EXPECT_EQ(sheet.tiles().target, "gbc");
    // A name that is no target of the grid's is none.
    for (const char* name : {"generic", "c64"}) {
        tiles.target = name;
        sheet.setTiles(tiles);
        EXPECT_EQ(sheet.tiles().target, "");
        EXPECT_EQ(sheet.tiles().layout, tiles.layout);
    }
}

TEST_F(TargetPreviewTest, ConvertsTheWholePictureOrTheFramesPartOfIt)
{
    setTarget("snes4");
    ASSERT_TRUE(preview.update(sheet, {}));
    ASSERT_NE(preview.conversion(), nullptr);
    EXPECT_EQ(preview.area(), (Rect{0, 0, 32, 16}));
    EXPECT_EQ(preview.columns(), 4);
    EXPECT_EQ(preview.rows(), 2);
    // A, D and the other-coloured tile stored; the three flipped views of A
    // saved by flipping.
    EXPECT_EQ(preview.summary(), "3 unique tiles (3 by flipping) \u00b7 1 sub-palette (optimal)");
    EXPECT_EQ(preview.summaryTip(), "For snes4 (SNES 4 bpp): " + preview.summary());

    // Nothing it depends on changed: not converted again.
    EXPECT_FALSE(preview.update(sheet, Change::Analysis));
    sheet.setFrame({8, 0, 100, 100});
    ASSERT_TRUE(preview.update(sheet, Change::Frame));
    EXPECT_EQ(preview.area(), (Rect{8, 0, 24, 16}));
    EXPECT_EQ(preview.origin(), (Point{8, 0}));
    EXPECT_EQ(preview.columns(), 3);
    sheet.setFrame({100, 100, 8, 8});
    ASSERT_TRUE(preview.update(sheet, Change::Frame));
    EXPECT_EQ(preview.conversion(), nullptr);
    EXPECT_EQ(preview.summary(), "Not for snes4: the frame holds no pixel of the picture");
    // Another picture under the same frame and target is converted again.
    sheet.setFrame({});
    ASSERT_TRUE(preview.update(sheet, Change::Frame));
    sheet.load(path("broken.bmp"));
    EXPECT_TRUE(preview.update(sheet, Change::Picture));
    EXPECT_EQ(preview.conversion(), nullptr);
}

TEST_F(TargetPreviewTest, TheColourKeptFirstIsEntryZero)
{
    setTarget("snes4");
    preview.update(sheet, {});
    // By default the top-left pixel's.
    EXPECT_EQ(preview.conversion()->planned.palettes.at(0).at(0), 1);
    sheet.keepFirst(200);
    ASSERT_TRUE(preview.update(sheet, Change::Written));
    EXPECT_EQ(preview.conversion()->planned.palettes.at(0).at(0), 200);
}

TEST_F(TargetPreviewTest, EachTilesTipSaysHowItIsStored)
{
    setTarget("snes4");
    preview.update(sheet, {});
    const std::string a = ", a repeat of the tile at grid (0, 0)";
    const struct {
        Point pixel;
        std::string tip;
    } cases[] = {
        {{0, 0}, "The tile at grid (0, 0), pixel (0, 0): sub-palette 0, stored tile 0"},
        {{15, 7}, "The tile at grid (1, 0), pixel (8, 0): sub-palette 0, stored tile 0" + a + ", flipped horizontally"},
        {{16, 0}, "The tile at grid (2, 0), pixel (16, 0): sub-palette 0, stored tile 0" + a},
        {{24, 0}, "The tile at grid (3, 0), pixel (24, 0): sub-palette 0, stored tile 1"},
        {{0, 8}, "The tile at grid (0, 1), pixel (0, 8): sub-palette 0, stored tile 0" + a + ", flipped vertically"},
        {{8, 15}, "The tile at grid (1, 1), pixel (8, 8): sub-palette 0, stored tile 0" + a + ", flipped both ways"},
        {{32, 0}, ""},
        {{-1, 3}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(preview.tileTip(c.pixel), c.tip) << c.pixel.x << ", " << c.pixel.y;
    // Within a frame the grid starts at the frame's corner.
    sheet.setFrame({8, 8, 24, 8});
    preview.update(sheet, Change::Frame);
    EXPECT_EQ(preview.tileTip({8, 8}), "The tile at grid (0, 0), pixel (8, 8): sub-palette 0, stored tile 0");
    EXPECT_EQ(preview.tileTip({16, 8}), "The tile at grid (1, 0), pixel (16, 8): sub-palette 0, stored tile 1");
    EXPECT_EQ(preview.tileTip({8, 0}), "");
}

TEST_F(TargetPreviewTest, TheTileThatBreaksTheTargetIsNamed)
{
    sheet.load(path("broken.bmp"));
    setTarget("snes4");
    preview.update(sheet, {});
    EXPECT_EQ(preview.conversion(), nullptr);
    EXPECT_EQ(preview.brokenTile(), (Point{2, 1}));
    EXPECT_NE(preview.failure().find("the tile at grid (2, 1), pixel (16, 8) uses 20 colours"), std::string::npos)
        << preview.failure();
    EXPECT_EQ(preview.summary(), "Not for snes4: " + preview.failure());
    EXPECT_EQ(preview.tileTip({20, 12}), preview.failure());
    EXPECT_EQ(preview.tileTip({0, 0}), "");
    // The frame without it fits.
    sheet.setFrame({0, 0, 16, 16});
    preview.update(sheet, Change::Frame);
    EXPECT_NE(preview.conversion(), nullptr);
    EXPECT_EQ(preview.brokenTile(), std::nullopt);
}

}  // namespace
}  // namespace palcut::doc
