// SIGINT, SIGTERM and SIGHUP at a point the test chooses: the run leaves
// nothing of itself behind, puts back what it replaced and exits with 128 +
// the signal; SIGKILL leaves no temporary either.
#include "Fixtures.h"
#include "RunCli.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace palcut::cli::test {
namespace {

namespace fs = std::filesystem;

const std::vector<std::uint8_t> OldBytes{'o', 'l', 'd'};

std::string sheet(const TempDir& dir)
{
    return writePicture(dir.path("sheet.bmp"),
                        makePicture(16, 16, distinctPalette(), [](int x, int y) { return std::uint8_t((x * y) % 7); }));
}

TEST(Interrupt, CutLeavesTheOldFileAndNoTemporary)
{
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGKILL}) {
        SCOPED_TRACE(strsignal(signal));
        TempDir dir;
        const std::string in = sheet(dir);
        const std::string out = dir.path("out.bmp");
        writeBytes(out, OldBytes);

        PausedCli cut({"cut", in, "0", "0", "8", "8", "-o", out, "--force"}, "written");
        ASSERT_TRUE(cut.paused());
        const CliResult r = cut.resume(signal);
        if (signal == SIGKILL) {
            EXPECT_EQ(r.signal, SIGKILL);
        } else {
            EXPECT_EQ(r.status, 128 + signal);
            EXPECT_EQ(r.err, "");
        }
        EXPECT_EQ(readBytes(out), OldBytes);
        EXPECT_EQ(listFolder(dir.root()), (std::vector<std::string>{"out.bmp", "sheet.bmp"}));
    }
}

TEST(Interrupt, SliceRemovesTheTilesAndFoldersItMade)
{
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        TempDir dir;
        const std::string in = sheet(dir);
        // Of a/b/c only a exists: b and c are the run's own.
        fs::create_directory(dir.path("a"));
        writeBytes(dir.path("a/keep.bmp"), OldBytes);
        const std::string out = dir.path("a/b/c");

        PausedCli slice({"slice", in, "--tile", "2x2", "-o", out}, "tile 5");
        ASSERT_TRUE(slice.paused());
        EXPECT_EQ(fs::directory_entry(out).exists(), true);
        const CliResult r = slice.resume(signal);
        EXPECT_EQ(r.status, 128 + signal) << r.err;
        EXPECT_EQ(listFolder(dir.path("a")), std::vector<std::string>{"keep.bmp"});
    }
}

// Planning a batch makes its output folder, to hold the run's turn at it: a
// signal before the first file is written takes that back too.
TEST(Interrupt, ABatchInterruptedOnceItIsPlannedRemovesTheFoldersItMade)
{
    TempDir dir;
    const std::string in = sheet(dir);
    const std::string regions = R"({"frames": {"walk/a": {"frame": {"x": 0, "y": 0, "w": 4, "h": 4}}}})";
    writeBytes(dir.path("r.json"), std::vector<std::uint8_t>(regions.begin(), regions.end()));
    fs::create_directory(dir.path("a"));
    writeBytes(dir.path("a/keep.bmp"), OldBytes);
    const std::string out = dir.path("a/b/c");
    const std::vector<std::string> batches[] = {
        {"slice", in, "--tile", "4x4", "-o", out},
        {"sprites", in, "-o", out},
        {"cut", in, "--regions", dir.path("r.json"), "-o", out},
        {"tiles", in, "--target", "generic", "--colors", "16", "-o", out + "/lvl"},
        {"pack", in, "--regions", dir.path("r.json"), "-o", out + "/atlas.bmp"},
    };
    for (const std::vector<std::string>& args : batches) {
        for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
            SCOPED_TRACE(args.front() + ", " + strsignal(signal));
            PausedCli run(args, "planned");
            ASSERT_TRUE(run.paused());
            EXPECT_TRUE(fs::is_directory(out));
            const CliResult r = run.resume(signal);
            EXPECT_EQ(r.status, 128 + signal) << r.err;
            EXPECT_EQ(listFolder(dir.path("a")), std::vector<std::string>{"keep.bmp"});
        }
    }
}

TEST(Interrupt, SliceRestoresFilesItReplacedAndRemovesOnlyItsNewOnes)
{
    TempDir dir;
    const std::string in = sheet(dir);
    const std::string out = dir.path("t");
    fs::create_directory(out);
    writeBytes(out + "/sheet_0_0.bmp", OldBytes);
    writeBytes(out + "/notes.txt", OldBytes);

    PausedCli slice({"slice", in, "--tile", "4x4", "-o", out, "--force"}, "tile 3");
    ASSERT_TRUE(slice.paused());
    const CliResult r = slice.resume(SIGINT);
    EXPECT_EQ(r.status, 128 + SIGINT);
    EXPECT_EQ(listFolder(out), (std::vector<std::string>{"notes.txt", "sheet_0_0.bmp"}));
    EXPECT_EQ(readBytes(out + "/sheet_0_0.bmp"), OldBytes);
}

TEST(Interrupt, ARegionsExportRemovesTheFilesAndFoldersItMade)
{
    TempDir dir;
    const std::string in = sheet(dir);
    const std::string regions = R"({"frames": {"a": {"frame": {"x": 0, "y": 0, "w": 4, "h": 4}},
        "walk/b": {"frame": {"x": 4, "y": 0, "w": 4, "h": 4}}, "walk/c": {"frame": {"x": 8, "y": 0, "w": 4, "h": 4}}}})";
    writeBytes(dir.path("r.json"), std::vector<std::uint8_t>(regions.begin(), regions.end()));
    fs::create_directory(dir.path("out"));
    writeBytes(dir.path("out/keep.bmp"), OldBytes);

    // Stopped after the last region: the data file is not put in place either.
    PausedCli cut({"cut", in, "--regions", dir.path("r.json"), "-o", dir.path("out")}, "region 3");
    ASSERT_TRUE(cut.paused());
    EXPECT_TRUE(fs::exists(dir.path("out/walk/c.bmp")));
    const CliResult r = cut.resume(SIGTERM);
    EXPECT_EQ(r.status, 128 + SIGTERM) << r.err;
    EXPECT_EQ(listFolder(dir.path("out")), std::vector<std::string>{"keep.bmp"});
}

}  // namespace
}  // namespace palcut::cli::test
