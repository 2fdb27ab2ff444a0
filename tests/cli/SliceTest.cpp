// `slice`: the grid, the names, each tile as `cut` writes it, --unique, and what
// happens to files that exist or cannot be written.
#include "Fixtures.h"
#include "RunCli.h"

#include "bmp/BmpFile.h"
#include "core/ReferenceCut.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace palcut::cli::test {
namespace {

std::string twoDigits(int n)
{
    // Not "0" + std::to_string(n): g++ 12 at -O3 warns of an overlapping copy in it.
    std::string text = std::to_string(n);
    if (n < 10)
        text.insert(text.begin(), '0');
    return text;
}

TEST(Slice, WritesEachWholeTileOfTheGridUnderItsRowAndColumn)
{
    // 70 x 23 pixels, 4 x 3 tiles from (2, 1), 1 pixel apart across and 2 down:
    // 13 columns (a 14th would need pixel column 70) and 4 rows (a 5th would need row 23).
    TempDir dir;
    const image::Bitmap picture =
        makePicture(70, 23, distinctPalette(), [](int x, int y) { return std::uint8_t((x / 3 * 5 + y * y) % 20); });
    const std::string in = writePicture(dir.path("sheet.v2.bmp"), picture);
    const std::string out = dir.path("tiles");

    const CliResult r = runCli({"slice", in, "--tile", "4x3", "--offset", "2,1", "--spacing", "1,2", "-o", out});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "grid: 4 rows x 13 columns of 4x3 tiles\nwritten: 52 files to " + out + "\n");

    std::vector<std::string> expectedNames;
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 13; ++column) {
            const std::string name = "sheet.v2_" + twoDigits(row) + "_" + twoDigits(column) + ".bmp";
            expectedNames.push_back(name);
            const core::Rect tile{2 + column * 5, 1 + row * 5, 4, 3};
            const auto expected = bmp::encode(
                reference::cut(picture, tile, *reference::plan(picture, reference::analyse(picture, tile))));
            EXPECT_EQ(readBytes(out + "/" + name), expected) << name;
        }
    }
    EXPECT_EQ(listFolder(out), expectedNames);
}

TEST(Slice, UniqueSkipsTilesOfTheSameColoursAndCountsThem)
{
    // Four 2 x 2 tiles in a row: the second repeats the first through index 200,
    // a copy of colour 3; the fourth repeats the first; the third differs in one pixel.
    // Keeping the palette keeps index 200 in the second tile's file, so that
    // tile is no repeat then.
    core::PaletteTable palette = distinctPalette();
    palette[200] = palette[3];
    static const std::uint8_t pixels[2][8] = {{3, 7, 200, 7, 3, 7, 3, 7}, {9, 3, 9, 200, 9, 9, 9, 3}};
    const struct {
        std::vector<std::string> options;
        int repeats;
        std::vector<std::string> files;
    } cases[] = {
        {{}, 2, {"row_0_0.bmp", "row_0_2.bmp"}},
        {{"--keep-palette"}, 1, {"row_0_0.bmp", "row_0_1.bmp", "row_0_2.bmp"}},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const std::string in =
            writePicture(dir.path("row.bmp"), makePicture(8, 2, palette, [](int x, int y) { return pixels[y][x]; }));
        std::vector<std::string> args{
            "slice", in, "--tile", "2x2", "--unique", "-o", dir.path("t"), "--data", dir.path("row.json")};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const CliResult r = runCli(args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out,
                  "grid: 1 row x 4 columns of 2x2 tiles\nwritten: " + std::to_string(c.files.size()) + " files to " +
                      dir.path("t") + "\nskipped as repeats: " + std::to_string(c.repeats) +
                      "\ndata file: " + dir.path("row.json") + "\n");
        EXPECT_EQ(listFolder(dir.path("t")), c.files);
        const std::string data = readText(dir.path("row.json"));
        std::size_t sameAs = 0;
        for (std::size_t at = data.find("\"sameAs\""); at != std::string::npos; at = data.find("\"sameAs\"", at + 1))
            ++sameAs;
        EXPECT_EQ(sameAs, std::size_t(c.repeats)) << data;
    }
}

TEST(Slice, RefusesExistingTileFilesWithoutForceAndWritesNone)
{
    TempDir dir;
    const std::string in = writePicture(
        dir.path("s.bmp"), makePicture(4, 4, distinctPalette(), [](int x, int y) { return std::uint8_t(x + y); }));
    const std::string out = dir.path("t");
    std::filesystem::create_directory(out);
    const std::vector<std::uint8_t> old{'o', 'l', 'd'};
    writeBytes(out + "/s_1_0.bmp", old);

    const CliResult refused = runCli({"slice", in, "--tile", "2x2", "-o", out});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "palcut-cli: " + out + "/s_1_0.bmp already exists; use --force to replace it\n");
    EXPECT_EQ(listFolder(out), std::vector<std::string>{"s_1_0.bmp"});
    EXPECT_EQ(readBytes(out + "/s_1_0.bmp"), old);

    writeBytes(out + "/s_1_1.bmp", old);
    const CliResult refusedTwo = runCli({"slice", in, "--tile", "2x2", "-o", out});
    EXPECT_EQ(refusedTwo.status, 1);
    EXPECT_EQ(refusedTwo.err,
              "palcut-cli: " + out + "/s_1_0.bmp and 1 other file already exist; use --force to replace them\n");
    EXPECT_EQ(listFolder(out), (std::vector<std::string>{"s_1_0.bmp", "s_1_1.bmp"}));

    const CliResult forced = runCli({"slice", in, "--tile", "2x2", "-o", out, "--force"});
    EXPECT_EQ(forced.status, 0) << forced.err;
    EXPECT_EQ(listFolder(out), (std::vector<std::string>{"s_0_0.bmp", "s_0_1.bmp", "s_1_0.bmp", "s_1_1.bmp"}));
    EXPECT_NE(readBytes(out + "/s_1_0.bmp"), old);
    EXPECT_NE(readBytes(out + "/s_1_1.bmp"), old);
}

TEST(Slice, ATileNameTakenByAFolderIsRefusedBeforeAnyTileIsWritten)
{
    TempDir dir;
    const std::string in = writePicture(
        dir.path("s.bmp"), makePicture(4, 4, distinctPalette(), [](int x, int y) { return std::uint8_t(x * y); }));
    const std::string out = dir.path("t");
    std::filesystem::create_directories(out + "/s_1_1.bmp");

    const CliResult r = runCli({"slice", in, "--tile", "2x2", "-o", out, "--force"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "palcut-cli: Cannot create file " + out + "/s_1_1.bmp: it is a folder\n");
    EXPECT_EQ(listFolder(out), std::vector<std::string>{"s_1_1.bmp"});
}

TEST(Slice, ADepthTooSmallForOneTileWritesNothing)
{
    TempDir dir;
    const std::string in =
        writePicture(dir.path("s.bmp"), makePicture(4, 2, distinctPalette(), [](int x, int y) {
                         return std::uint8_t(x < 2 ? 1 : x + 2 * y);  // the second tile has 4 colours
                     }));
    const CliResult r = runCli({"slice", in, "--tile", "2x2", "--depth", "1", "-o", dir.path("t")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "palcut-cli: s_0_1.bmp: the region uses 4 colours, more than 1 bit per pixel can hold (2)\n");
    EXPECT_FALSE(std::filesystem::exists(dir.path("t")));
}

TEST(Slice, RefusesAGridWithoutAWholeTile)
{
    TempDir dir;
    const std::string in = writePicture(
        dir.path("s.bmp"), makePicture(10, 10, distinctPalette(), [](int, int) { return std::uint8_t(1); }));
    const CliResult r = runCli({"slice", in, "--tile", "8x8", "--offset", "3,0", "-o", dir.path("t")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "palcut-cli: no whole 8x8 tile fits in the 10x10 picture at offset 3,0\n");
    EXPECT_FALSE(std::filesystem::exists(dir.path("t")));
}

TEST(Slice, ShowsProgressOnlyOnATerminal)
{
    TempDir dir;
    const std::string in = writePicture(
        dir.path("s.bmp"), makePicture(8, 8, distinctPalette(), [](int x, int) { return std::uint8_t(x); }));

    const CliResult piped = runCli({"slice", in, "--tile", "2x2", "-o", dir.path("a")});
    ASSERT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(piped.err, "");

    const CliResult onTerminal = runCli({"slice", in, "--tile", "2x2", "-o", dir.path("b")}, Stderr::Terminal);
    ASSERT_EQ(onTerminal.status, 0) << onTerminal.err;
    EXPECT_NE(onTerminal.err.find("slice: 16/16 (100%)"), std::string::npos) << onTerminal.err;
    EXPECT_EQ(onTerminal.out, "grid: 4 rows x 4 columns of 2x2 tiles\nwritten: 16 files to " + dir.path("b") + "\n");
}

}  // namespace
}  // namespace palcut::cli::test
