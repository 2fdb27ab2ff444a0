// Two runs writing into one folder take turns: the second waits, saying so,
// until the first has kept or taken back what it wrote, so that however the
// two end, every file either run replaced is back or replaced whole. A
// file written over by a program that takes no turn is never lost either.
#include "Fixtures.h"
#include "RunCli.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace palcut::cli::test {
namespace {

namespace fs = std::filesystem;

using Contents = std::map<std::string, std::vector<std::uint8_t>>;

Contents contentsOf(const std::string& folder)
{
    Contents files;
    for (const std::string& name : listFolder(folder))
        files[name] = readBytes(folder + "/" + name);
    return files;
}

std::vector<std::uint8_t> bytesOf(const std::string& text)
{
    return {text.begin(), text.end()};
}

// Two sheets of the same name, 16 x 16, in folders of their own; slice
// writes them as sheet_R_C.bmp, 4 x 4 pixels each, and so do the regions of
// regions.json, four tiles of the top row.
class TwoRuns : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const int seed : {0, 5}) {
            const std::string folder = dir_.path(seed == 0 ? "x" : "y");
            fs::create_directory(folder);
            writePicture(folder + "/sheet.bmp", makePicture(16, 16, distinctPalette(), [seed](int x, int y) {
                             return std::uint8_t((x * 7 + y * 13 + seed) % 40);
                         }));
        }
        std::string regions = "{\"frames\": {";
        for (int column = 0; column < 4; ++column)
            regions += std::string(column > 0 ? ", " : "") + "\"sheet_0_" + std::to_string(column) +
                "\": {\"frame\": {\"x\": " + std::to_string(4 * column) + ", \"y\": 0, \"w\": 4, \"h\": 4}}";
        writeBytes(dir_.path("regions.json"), bytesOf(regions + "}}"));
    }

    std::string sheet(char run) const { return dir_.path(std::string(1, run) + "/sheet.bmp"); }

    // A folder holding, under the names both runs write, files of its own.
    std::string folderOfOriginals(const std::string& name) const
    {
        const std::string folder = dir_.path(name);
        fs::create_directory(folder);
        for (int column = 0; column < 4; ++column) {
            const std::string file = "sheet_0_" + std::to_string(column) + ".bmp";
            writeBytes(folder + "/" + file, bytesOf("original " + file));
        }
        writeBytes(folder + "/notes.txt", bytesOf("notes"));
        return folder;
    }

    std::vector<std::string> cutRegions(char run, const std::string& out) const
    {
        return {"cut", sheet(run), "--regions", dir_.path("regions.json"), "-o", out, "--force"};
    }
    std::vector<std::string> slice(char run, const std::string& out) const
    {
        return {"slice", sheet(run), "--tile", "4x4", "-o", out, "--force"};
    }

    TempDir dir_;
};

// Run X is paused after it replaced two files; run Y, started then, waits for
// its turn. Either is interrupted first, then the other (Y once its turn has
// come and it too has replaced two files), or both go on.
TEST_F(TwoRuns, ForcedRunsIntoOneFolderTakeTurnsAndNeverLoseAnOriginal)
{
    enum class End { XFirst, YFirst, BothGoOn };
    struct Case {
        const char* name;
        bool ySlices;  // Y is a slice, else a regions export as X is
        End end;
    };
    const Case cases[] = {
        {"export, export: X interrupted first", false, End::XFirst},
        {"export, export: Y interrupted first", false, End::YFirst},
        {"export, slice: X interrupted first", true, End::XFirst},
        {"export, slice: Y interrupted first", true, End::YFirst},
        {"export, slice: both go on", true, End::BothGoOn},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = folderOfOriginals(std::string("out-") + std::to_string(&c - cases));
        const Contents before = contentsOf(out);
        const std::vector<std::string> yArgs = c.ySlices ? slice('y', out) : cutRegions('y', out);
        const char* const yPoint = c.ySlices ? "tile 2" : "region 2";

        PausedCli x(cutRegions('x', out), "region 2");
        ASSERT_TRUE(x.paused());
        PausedCli y(yArgs, yPoint, PausedCli::Until::PausedOrStderr);
        EXPECT_FALSE(y.paused()) << "Y wrote into the folder during X's turn";
        EXPECT_EQ(y.err(), "palcut-cli: waiting for another palcut run writing into " + out + "\n");

        CliResult xEnd;
        CliResult yEnd;
        if (c.end == End::YFirst) {
            yEnd = y.resume(SIGTERM);
            xEnd = x.resume(SIGINT);
        } else {
            xEnd = x.resume(c.end == End::XFirst ? SIGINT : 0);
            ASSERT_TRUE(y.waitForPause()) << "Y's turn never came";
            yEnd = y.resume(c.end == End::XFirst ? SIGTERM : 0);
        }

        if (c.end == End::BothGoOn) {
            EXPECT_EQ(xEnd.status, 0) << xEnd.err;
            EXPECT_EQ(yEnd.status, 0) << yEnd.err;
            // As the two make it one after the other: Y's tiles over X's files.
            const std::string alone = folderOfOriginals("alone");
            ASSERT_EQ(runCli(cutRegions('x', alone)).status, 0);
            ASSERT_EQ(runCli(slice('y', alone)).status, 0);
            EXPECT_EQ(contentsOf(out), contentsOf(alone));
            continue;
        }
        EXPECT_EQ(xEnd.status, 128 + SIGINT) << xEnd.err;
        EXPECT_EQ(yEnd.status, 128 + SIGTERM) << yEnd.err;
        EXPECT_EQ(contentsOf(out), before);
    }
}

// The same for tiles and pack: X is paused after its first file, Y waits;
// either is interrupted first, then the other, or both go on and leave what
// the two leave one after the other.
TEST_F(TwoRuns, ForcedTilesAndPacksIntoOneFolderTakeTurns)
{
    enum class End { XFirst, YFirst, BothGoOn };
    struct Case {
        const char* name;
        bool pack;  // else tiles
        End end;
    };
    const Case cases[] = {
        {"tiles: X interrupted first", false, End::XFirst}, {"tiles: Y interrupted first", false, End::YFirst},
        {"tiles: both go on", false, End::BothGoOn},        {"pack: X interrupted first", true, End::XFirst},
        {"pack: Y interrupted first", true, End::YFirst},   {"pack: both go on", true, End::BothGoOn},
    };
    const auto args = [this](bool pack, char run, const std::string& out) {
        return pack ? std::vector<std::string>{"pack", sheet(run), "--regions", dir_.path("regions.json"), "-o",
                                               out + "/atlas.bmp", "--force"}
                    : std::vector<std::string>{"tiles",    sheet(run), "--target", "generic", "--colors",
                                               "64",       "-o",       out + "/lvl", "--force"};
    };
    const auto originals = [this](bool pack, const std::string& name) {
        const std::string folder = dir_.path(name);
        fs::create_directory(folder);
        const std::vector<std::string> files = pack ? std::vector<std::string>{"atlas.bmp", "atlas.json"}
                                                    : std::vector<std::string>{"lvl.chr", "lvl.json"};
        for (const std::string& file : files)
            writeBytes(folder + "/" + file, bytesOf("original " + file));
        writeBytes(folder + "/notes.txt", bytesOf("notes"));
        return folder;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = originals(c.pack, std::string("out-") + std::to_string(&c - cases));
        const Contents before = contentsOf(out);
        const char* const point = c.pack ? "atlas 1" : "file 1";

        PausedCli x(args(c.pack, 'x', out), point);
        ASSERT_TRUE(x.paused());
        PausedCli y(args(c.pack, 'y', out), point, PausedCli::Until::PausedOrStderr);
        EXPECT_FALSE(y.paused()) << "Y wrote into the folder during X's turn";
        EXPECT_EQ(y.err(), "palcut-cli: waiting for another palcut run writing into " + out + "\n");

        CliResult xEnd;
        CliResult yEnd;
        if (c.end == End::YFirst) {
            yEnd = y.resume(SIGTERM);
            xEnd = x.resume(SIGINT);
        } else {
            xEnd = x.resume(c.end == End::XFirst ? SIGINT : 0);
            ASSERT_TRUE(y.waitForPause()) << "Y's turn never came";
            yEnd = y.resume(c.end == End::XFirst ? SIGTERM : 0);
        }
        if (c.end == End::BothGoOn) {
            EXPECT_EQ(xEnd.status, 0) << xEnd.err;
            EXPECT_EQ(yEnd.status, 0) << yEnd.err;
            const std::string alone = originals(c.pack, std::string("alone-") + std::to_string(&c - cases));
            ASSERT_EQ(runCli(args(c.pack, 'x', alone)).status, 0);
            ASSERT_EQ(runCli(args(c.pack, 'y', alone)).status, 0);
            EXPECT_EQ(contentsOf(out), contentsOf(alone));
            continue;
        }
        EXPECT_EQ(xEnd.status, 128 + SIGINT) << xEnd.err;
        EXPECT_EQ(yEnd.status, 128 + SIGTERM) << yEnd.err;
        EXPECT_EQ(contentsOf(out), before);
    }
}

// Y, waiting for its turn while X exports again over an earlier export,
// takes out the files of the data file X leaves, not of the one it found
// before its turn: the two leave what they leave one after the other.
TEST_F(TwoRuns, AnExportThatWaitedTakesOutWhatTheDataFileBeforeItListsWhenItsTurnComes)
{
    const auto regionsFile = [this](const std::string& name, const std::vector<std::string>& frames) {
        std::string text = "{\"frames\": {";
        for (std::size_t k = 0; k < frames.size(); ++k)
            text += std::string(k > 0 ? ", " : "") + "\"" + frames[k] + "\": {\"frame\": {\"x\": " +
                std::to_string(4 * k) + ", \"y\": 0, \"w\": 4, \"h\": 4}}";
        writeBytes(dir_.path(name), bytesOf(text + "}}"));
        return dir_.path(name);
    };
    const std::string first = regionsFile("first.json", {"a", "b", "c"});
    const std::string xRegions = regionsFile("x.json", {"a", "extra"});
    const std::string yRegions = regionsFile("y.json", {"a"});
    const auto exportOf = [this](char run, const std::string& regions, const std::string& out) {
        return std::vector<std::string>{"cut", sheet(run), "--regions", regions, "-o", out, "--force"};
    };
    const std::string out = dir_.path("out");
    const std::string alone = dir_.path("alone");
    for (const std::string& folder : {out, alone})
        ASSERT_EQ(runCli(exportOf('x', first, folder)).status, 0);
    ASSERT_EQ(runCli(exportOf('x', xRegions, alone)).status, 0);
    ASSERT_EQ(runCli(exportOf('y', yRegions, alone)).status, 0);
    ASSERT_EQ(listFolder(alone), (std::vector<std::string>{"a.bmp", "sheet.json"}));

    PausedCli x(exportOf('x', xRegions, out), "region 1");
    ASSERT_TRUE(x.paused());
    PausedCli y(exportOf('y', yRegions, out), "never", PausedCli::Until::PausedOrStderr);
    EXPECT_FALSE(y.paused());
    const CliResult xEnd = x.resume(0);
    EXPECT_EQ(xEnd.status, 0) << xEnd.err;
    const CliResult yEnd = y.resume(0);
    EXPECT_EQ(yEnd.status, 0) << yEnd.err;
    EXPECT_EQ(contentsOf(out), contentsOf(alone));
}

// A program that takes no turn writes over a file the run replaced; the run
// is then interrupted. The name keeps their file, and the file the run had
// replaced stays under its temporary name, named with its way back.
TEST_F(TwoRuns, AnOriginalWhoseNameAnotherProgramTookStaysSetAside)
{
    const std::string out = folderOfOriginals("out");
    const Contents before = contentsOf(out);
    PausedCli x(cutRegions('x', out), "region 2");
    ASSERT_TRUE(x.paused());
    writeBytes(dir_.path("theirs"), bytesOf("theirs"));
    fs::rename(dir_.path("theirs"), out + "/sheet_0_0.bmp");
    const CliResult r = x.resume(SIGINT);
    EXPECT_EQ(r.status, 128 + SIGINT);

    Contents after = contentsOf(out);
    EXPECT_EQ(after.size(), before.size() + 1);
    EXPECT_EQ(after[std::string("sheet_0_0.bmp")], bytesOf("theirs"));
    std::string temporary;
    for (const auto& [name, bytes] : after)
        if (!before.contains(name))
            temporary = name;
    ASSERT_FALSE(temporary.empty());
    EXPECT_EQ(after[temporary], before.at("sheet_0_0.bmp"));
    EXPECT_EQ(r.err,
              "palcut-cli: warning: " + out +
                  "/sheet_0_0.bmp was written by another program meanwhile; the file this run replaced there "
                  "waits as " +
                  out + "/" + temporary + ": rename it back to keep it\n");
    after.erase(temporary);
    after.erase("sheet_0_0.bmp");
    Contents rest = before;
    rest.erase("sheet_0_0.bmp");
    EXPECT_EQ(after, rest);
}

}  // namespace
}  // namespace palcut::cli::test
