// `cut` writes the frame with its compact palette, byte for byte as the
// reference cut makes it (the window's "Save Image" takes the same cut).
#include "Fixtures.h"
#include "RunCli.h"

#include "bmp/BmpFile.h"
#include "core/ReferenceCut.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <random>
#include <string>

namespace palcut::cli::test {
namespace {

// Blocks of known colour counts on top, a busy pattern below; index 200 repeats
// the colour of index 3.
std::uint8_t sheetIndex(int x, int y)
{
    if (y < 8) {
        if (x < 8)
            return 5;  // one colour
        if (x < 16)
            return (x + y) % 3 == 0 ? 9 : ((x + y) % 3 == 1 ? 3 : 200);  // two colours
        if (x < 24)
            return std::array<std::uint8_t, 4>{3, 7, 40, 200}[std::size_t((x * 5 + y) % 4)];
    }
    return std::uint8_t((x * 7 + y * 13) % 256);
}

core::PaletteTable sheetPalette(bool withWhite)
{
    core::PaletteTable table = distinctPalette();
    table[200] = table[3];
    if (withWhite)
        table[250] = {255, 255, 255, 0};
    return table;
}

// The file of the frame's cut with the colour kept first.
std::vector<std::uint8_t> expectedBytes(const image::Bitmap& picture, core::Rect frame,
                                        std::optional<int> kept = std::nullopt)
{
    const std::optional<reference::Plan> plan = reference::plan(picture, reference::analyse(picture, frame), kept);
    EXPECT_TRUE(plan);
    return plan ? bmp::encode(reference::cut(picture, frame, *plan)) : std::vector<std::uint8_t>();
}

TEST(Cut, WritesTheFramesCut)
{
    const core::Rect frames[] = {
        {0, 0, 8, 8},  // 1 colour: 8 bits
        {8, 0, 8, 8},  // 2 colours: 1 bit
        {16, 0, 8, 8},  // 3 colours: 4 bits
        {0, 0, 40, 30},  // the whole picture
        {30, 20, 20, 20},  // past the right and bottom edges
        {-5, -3, 12, 10},  // past the left and top edges
        {100, 100, 3, 3},  // wholly outside: white only
        {3, 11, 1, 1},  // one pixel
    };
    for (const bool withWhite : {false, true}) {
        TempDir dir;
        const image::Bitmap picture = makePicture(40, 30, sheetPalette(withWhite), sheetIndex);
        const std::string in = writePicture(dir.path("sheet.bmp"), picture);
        int n = 0;
        for (const core::Rect& f : frames) {
            SCOPED_TRACE(testing::Message() << "white entry " << withWhite << ", frame " << f.left << "," << f.top
                                            << " " << f.width << "x" << f.height);
            const std::string out = dir.path("out" + std::to_string(n++) + ".bmp");
            const CliResult r = runCli({"cut", in, std::to_string(f.left), std::to_string(f.top),
                                        std::to_string(f.width), std::to_string(f.height), "-o", out});
            ASSERT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.err, "");
            EXPECT_EQ(readBytes(out), expectedBytes(picture, f));

            const reference::Analysis a = reference::analyse(picture, f);
            EXPECT_NE(r.out.find("colours: " + std::to_string(a.count) + "\n"), std::string::npos) << r.out;
            EXPECT_NE(r.out.find("bit depth: " + std::to_string(a.bitDepth) + "\n"), std::string::npos) << r.out;
        }
    }
}

TEST(Cut, WritesTheFramesCutForRandomFrames)
{
    // Palettes drawn from a small pool of colours, so that repeats are common
    // and white is sometimes among them; pixels from a few dozen indices, so
    // that frames of every size give 1-, 4- and 8-bit files.
    std::mt19937 random(20240611);
    const auto uniform = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    TempDir dir;
    for (int sheet = 0; sheet < 4; ++sheet) {
        std::vector<core::PaletteEntry> pool;
        for (int i = 0; i < 40; ++i)
            pool.push_back({std::uint8_t(uniform(0, 255)), std::uint8_t(uniform(0, 255)), std::uint8_t(uniform(0, 255)),
                            std::uint8_t(uniform(0, 255))});
        if (sheet % 2 == 0)
            pool[0] = {255, 255, 255, 0};
        core::PaletteTable palette{};
        for (auto& entry : palette)
            entry = pool[std::size_t(uniform(0, int(pool.size()) - 1))];
        std::vector<std::uint8_t> indices;
        for (int i = 0; i < 30; ++i)
            indices.push_back(std::uint8_t(uniform(0, 255)));
        const image::Bitmap picture = makePicture(
            64, 48, palette, [&](int, int) { return indices[std::size_t(uniform(0, int(indices.size()) - 1))]; });
        const std::string in = writePicture(dir.path("random.bmp"), picture);

        for (int n = 0; n < 15; ++n) {
            const core::Rect f{uniform(-12, 70), uniform(-12, 52), uniform(1, 24), uniform(1, 24)};
            SCOPED_TRACE(testing::Message() << "sheet " << sheet << ", frame " << f.left << "," << f.top << " "
                                            << f.width << "x" << f.height);
            const std::string out = dir.path("out.bmp");
            const CliResult r = runCli({"cut", in, std::to_string(f.left), std::to_string(f.top),
                                        std::to_string(f.width), std::to_string(f.height), "-o", out, "--force"});
            ASSERT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(readBytes(out), expectedBytes(picture, f));

            // The same with a colour kept first, used by the frame or not.
            const int kept = uniform(0, 255);
            const CliResult k =
                runCli({"cut", in, std::to_string(f.left), std::to_string(f.top), std::to_string(f.width),
                        std::to_string(f.height), "-o", out, "--force", "--first", std::to_string(kept)});
            ASSERT_EQ(k.status, 0) << k.err;
            EXPECT_EQ(readBytes(out), expectedBytes(picture, f, kept)) << "kept " << kept;
        }
    }
}

TEST(Cut, ReplacesAnExistingOutputOnlyWithForce)
{
    TempDir dir;
    const std::string in = writePicture(dir.path("sheet.bmp"), makePicture(40, 30, sheetPalette(false), sheetIndex));
    const std::string out = dir.path("out.bmp");
    const std::vector<std::uint8_t> before{'k', 'e', 'e', 'p'};
    writeBytes(out, before);

    const CliResult refused = runCli({"cut", in, "0", "0", "8", "8", "-o", out});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "palcut-cli: " + out + " already exists; use --force to replace it\n");
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(readBytes(out), before);

    const CliResult forced = runCli({"cut", in, "0", "0", "8", "8", "-o", out, "--force"});
    EXPECT_EQ(forced.status, 0) << forced.err;
    EXPECT_EQ(readBytes(out).size(), 1078u + 8u * 8u);
    EXPECT_EQ(listFolder(dir.root()), (std::vector<std::string>{"out.bmp", "sheet.bmp"}));
}

TEST(Cut, FailureToWriteLeavesNoFile)
{
    TempDir dir;
    const std::string in = writePicture(dir.path("sheet.bmp"), makePicture(40, 30, sheetPalette(false), sheetIndex));
    const std::string out = dir.path("missing/out.bmp");

    const CliResult r = runCli({"cut", in, "0", "0", "8", "8", "-o", out});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "palcut-cli: Cannot create file " + out + ": No such file or directory\n");
    EXPECT_EQ(listFolder(dir.root()), std::vector<std::string>{"sheet.bmp"});
}

}  // namespace
}  // namespace palcut::cli::test
