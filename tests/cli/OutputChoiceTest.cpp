// --first, --depth, --keep-palette and --map, checked on the written file.
#include "Fixtures.h"
#include "RunCli.h"

#include "bmp/BmpFile.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace palcut::cli::test {
namespace {

// 4 x 2 pixels: indices 3, 7, 40, 200 / 40, 7, 3, 3. Index 200 repeats the
// colour of 3, so the region uses the entries 3, 7 and 40; 250 is white.
core::PaletteTable choicePalette()
{
    core::PaletteTable table = distinctPalette();
    table[200] = table[3];
    // distinctPalette has no pure white, so 250 is the only entry that matches it exactly. The
    // case past the left edge relies on this: the pixel outside the picture is expected to be
    // index 250.
    table[250] = {255, 255, 255, 0};
    return table;
}

image::Bitmap choicePicture()
{
    // Static storage lets the lambda read the array without capturing it. Rows come first, so it
    // is indexed [y][x].
    static const std::uint8_t pixels[2][4] = {{3, 7, 40, 200}, {40, 7, 3, 3}};
    return makePicture(4, 2, choicePalette(), [](int x, int y) { return pixels[y][x]; });
}

struct WrittenCase {
    const char* name;
    std::vector<std::string> frame;  // X Y W H
    std::vector<std::string> options;
    int bitsPerPixel;
    std::optional<std::vector<int>> tableStart;  // source indices at entries 0..; none: the whole source palette
    // Indices as stored in the written file, rows from the top; they refer to the new table, not
    // to the source palette.
    std::vector<int> pixels;
};

TEST(OutputChoice, ShapesTheWrittenFile)
{
    const std::vector<std::string> whole{"0", "0", "4", "2"};
    const std::vector<int> plainPixels{0, 1, 2, 0, 2, 1, 0, 0};
    // Without options the used entries keep their source order: 3, 7 and 40 become 0, 1 and 2, and
    // 200 becomes 0 because it shares the colour of 3. An unused --first takes entry 0, which no
    // pixel then refers to, and moves the others up by one. That can raise the depth: two colours
    // fit 1 bit, but with index 9 they are three and the file gets 4 bits. A --first that repeats
    // another entry's colour is recorded as the lowest such index, 3 for 200.
    const WrittenCase cases[] = {
        {"no option", whole, {}, 4, std::vector<int>{3, 7, 40}, plainPixels},
        {"--first of a used entry", whole, {"--first", "40"}, 4, std::vector<int>{40, 3, 7}, {1, 2, 0, 1, 0, 2, 1, 1}},
        {"--first at 1 bit", {"0", "0", "2", "1"}, {"--first", "7"}, 1, std::vector<int>{7, 3}, {1, 0}},
        {"--first of a repeat of a used colour",
         whole,
         {"--first", "200", "--depth", "4"},
         4,
         std::vector<int>{3, 7, 40},
         plainPixels},
        {"--first unused, without --depth",
         whole,
         {"--first", "9"},
         4,
         std::vector<int>{9, 3, 7, 40},
         {1, 2, 3, 1, 3, 2, 1, 1}},
        {"--first unused, with --depth",
         whole,
         {"--first", "9", "--depth", "4"},
         4,
         std::vector<int>{9, 3, 7, 40},
         {1, 2, 3, 1, 3, 2, 1, 1}},
        {"--first unused grows 1 bit to 4",
         {"0", "0", "2", "1"},
         {"--first", "9"},
         4,
         std::vector<int>{9, 3, 7},
         {1, 2}},
        {"--first of a repeat of an unused colour",
         {"1", "0", "2", "1"},
         {"--first", "200"},
         4,
         std::vector<int>{3, 7, 40},
         {1, 2}},
        {"--depth above the automatic one", whole, {"--depth", "8"}, 8, std::vector<int>{3, 7, 40}, plainPixels},
        {"--keep-palette", whole, {"--keep-palette"}, 8, std::nullopt, {3, 7, 40, 200, 40, 7, 3, 3}},
        {"--keep-palette past the left edge", {"-1", "0", "2", "1"}, {"--keep-palette"}, 8, std::nullopt, {250, 3}},
    };

    TempDir dir;
    const core::PaletteTable source = choicePalette();
    const std::string in = writePicture(dir.path("in.bmp"), choicePicture());
    int n = 0;
    for (const WrittenCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new name for each case, so the runs need no --force and cannot read an earlier result.
        const std::string out = dir.path("out" + std::to_string(n++) + ".bmp");
        std::vector<std::string> args{"cut", in};
        args.insert(args.end(), c.frame.begin(), c.frame.end());
        args.insert(args.end(), {"-o", out});
        args.insert(args.end(), c.options.begin(), c.options.end());
        const CliResult r = runCli(args);
        ASSERT_EQ(r.status, 0) << r.err;

        const image::Bitmap written = bmp::decode(readBytes(out));
        EXPECT_EQ(written.bitsPerPixel(), c.bitsPerPixel);
        EXPECT_EQ(indicesOf(written), c.pixels);

        std::vector<image::PaletteEntry> expected;
        if (c.tableStart) {
            // Starts from the default colours for the depth and replaces only the leading entries,
            // so the unused rest of the written table is checked as well.
            expected = image::Bitmap::defaultColorTable(c.bitsPerPixel);
            for (std::size_t k = 0; k < c.tableStart->size(); ++k)
                expected[k] = source[std::size_t((*c.tableStart)[k])];
        } else {
            // With --keep-palette all 256 entries must come through unchanged, repeats included.
            expected.assign(source.begin(), source.end());
        }
        EXPECT_EQ(written.palette(), expected);
    }
}

TEST(OutputChoice, RefusesADepthTooSmallAndWritesNothing)
{
    struct Refusal {
        std::vector<std::string> args;
        std::string message;
    };
    TempDir dir;
    const std::string in = writePicture(dir.path("in.bmp"), choicePicture());
    const std::string out = dir.path("out.bmp");
    // The first region has four different indices but three colours, as 200 repeats 3. The second
    // holds only 3 and 7, which would fit 1 bit; it is index 9 from --first that makes it three.
    const Refusal cases[] = {
        {{"0", "0", "4", "2", "--depth", "1"}, "the region uses 3 colours, more than 1 bit per pixel can hold (2)"},
        {{"0", "0", "2", "1", "--depth", "1", "--first", "9"},
         "the region uses 2 colours; with index 9 from --first that makes 3, more than 1 bit per "
         "pixel can hold (2)"},
    };
    for (const Refusal& c : cases) {
        std::vector<std::string> args{"cut", in, "-o", out};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const CliResult r = runCli(args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "palcut-cli: " + c.message + "\n");
        // The input is the only file left, so the refusal left neither an output nor a temporary.
        EXPECT_EQ(listFolder(dir.root()), std::vector<std::string>{"in.bmp"});
    }
}

TEST(OutputChoice, MapListsEachWrittenEntrysSourceIndexAndTheKeptFirst)
{
    TempDir dir;
    const std::string in = writePicture(dir.path("in.bmp"), choicePicture());
    // Index 200 has no line of its own, since its pixels are written as entry 3. Asking for it
    // first therefore marks the line of 3.
    const struct {
        std::vector<std::string> options;
        std::string map;
    } cases[] = {
        {{}, "  3 -> 0\n  7 -> 1\n  40 -> 2\n"},
        {{"--first", "40"}, "  40 -> 0 (--first)\n  3 -> 1\n  7 -> 2\n"},
        {{"--first", "9"}, "  9 -> 0 (--first, not in the region)\n  3 -> 1\n  7 -> 2\n  40 -> 3\n"},
        {{"--first", "200"}, "  3 -> 0 (--first)\n  7 -> 1\n  40 -> 2\n"},
    };
    for (const auto& c : cases) {
        // All cases write the same out.bmp, so every run after the first needs --force.
        std::vector<std::string> args{"cut", in, "0", "0", "4", "2", "-o", dir.path("out.bmp"), "--force", "--map"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const CliResult r = runCli(args);
        ASSERT_EQ(r.status, 0) << r.err;
        // The colours line counts the region only, so it stays 3 even when index 9 is added. The
        // bit depth of 2 is the fewest bits that hold the colours, while the file uses 4 bits per
        // pixel.
        EXPECT_EQ(r.out,
                  "colours: 3\n"
                  "bit depth: 2\n"
                  "written: " +
                      dir.path("out.bmp") +
                      ", 4 bits per pixel\n"
                      "map (source index -> written index):\n" +
                      c.map);
    }
}

}  // namespace
}  // namespace palcut::cli::test
