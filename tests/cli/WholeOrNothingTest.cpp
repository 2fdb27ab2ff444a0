// A replacing slice is whole or nothing: failing or interrupted at any tile,
// also after the last, it leaves every old file as it was and no new one;
// and a run into a folder another run is writing waits for its turn.
#include "Fixtures.h"
#include "RunCli.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <string>
#include <vector>

namespace palcut::cli::test {
namespace {

// 16 x 16 pixels: 4 x 4 tiles of 4 x 4 pixels, two colours each in the top
// half (78-byte files), up to 16 in the bottom half (134-byte files).
std::string sheet(const std::string& path, int seed)
{
    return writePicture(path, makePicture(16, 16, distinctPalette(), [seed](int x, int y) {
                            return std::uint8_t(y < 8 ? (x + y + seed) % 2 : (x * 7 + y * 13 + seed) % 40);
                        }));
}

std::map<std::string, std::vector<std::uint8_t>> contentsOf(const std::string& folder)
{
    std::map<std::string, std::vector<std::uint8_t>> files;
    for (const std::string& name : listFolder(folder))
        files[name] = readBytes(folder + "/" + name);
    return files;
}

// Old files under every other tile's name, each its own bytes.
void writeOldTiles(const std::string& folder)
{
    for (int row = 0; row < 4; ++row)
        for (int column = row % 2; column < 4; column += 2) {
            const std::string name = "sheet_" + std::to_string(row) + "_" + std::to_string(column) + ".bmp";
            const std::string text = "old " + name;
            writeBytes(folder + "/" + name, {text.begin(), text.end()});
        }
}

TEST(WholeOrNothing, AReplacingSliceThatFailsOrIsInterruptedLeavesEveryOldFileAsItWas)
{
    struct Case {
        std::string name;
        int signal = 0;  // sent at the pause point
        std::string pauseAt;
        long long fileSizeLimit = -1;
        long long freePages = -1;  // on a small tmpfs
        int status;
        std::string message;  // the end of stderr's first line
    };
    const Case cases[] = {
        {"disk full at the fifth tile", 0, "", -1, 4, 1, ": No space left on device"},
        {"file size limit at the ninth tile", 0, "", 100, -1, 1, ": File too large"},
        {"SIGINT after tile 1", SIGINT, "tile 1", -1, -1, 128 + SIGINT, ""},
        {"SIGTERM after tile 9", SIGTERM, "tile 9", -1, -1, 128 + SIGTERM, ""},
        {"SIGHUP after the last tile", SIGHUP, "tile 16", -1, -1, 128 + SIGHUP, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        SmallDisk disk(1 << 20);
        if (c.freePages >= 0 && !disk.mounted()) {
            std::cout << "skipped \"" << c.name << "\": " << disk.why() << "\n";
            continue;
        }
        const std::string in = sheet(dir.path("sheet.bmp"), 0);
        const std::string out = c.freePages >= 0 ? disk.path("tiles") : dir.path("tiles");
        std::filesystem::create_directory(out);
        writeOldTiles(out);
        const auto before = contentsOf(out);
        if (c.freePages >= 0)
            disk.fill("filler", c.freePages);

        const std::vector<std::string> args{"slice", in, "--tile", "4x4", "-o", out, "--force"};
        CliResult r;
        if (c.pauseAt.empty()) {
            CliOptions options;
            options.fileSizeLimit = c.fileSizeLimit;
            r = runCli(args, options);
        } else {
            PausedCli paused(args, c.pauseAt);
            ASSERT_TRUE(paused.paused());
            r = paused.resume(c.signal);
        }
        EXPECT_EQ(r.status, c.status) << r.err;
        const std::string firstLine = r.err.substr(0, r.err.find('\n'));
        EXPECT_TRUE(firstLine.ends_with(c.message)) << r.err;
        EXPECT_EQ(contentsOf(out), before);
    }
}

// Every file and folder under `folder`, by its path inside it; a folder's
// bytes are its permission bits.
std::map<std::string, std::vector<std::uint8_t>> treeOf(const std::string& folder)
{
    std::map<std::string, std::vector<std::uint8_t>> tree;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        const std::string path = std::filesystem::relative(entry.path(), folder).string();
        if (entry.is_directory())
            tree[path + "/"] = {std::uint8_t(unsigned(entry.status().permissions()) & 0777)};
        else
            tree[path] = readBytes(entry.path().string());
    }
    return tree;
}

// The batches of sprites -o, cut --regions (also with --force taking out
// the files the data file it replaces listed), tiles and pack, and slice
// where the test above does not reach: each replacing files with --force in
// a folder of old ones, interrupted after the first file, amid them and
// after the last, out of space, past the file size limit, or held up by a
// part that may not be written. Whatever happens, the folder is left as it
// was.
TEST(WholeOrNothing, EveryBatchThatFailsOrIsInterruptedLeavesItsFolderAsItWas)
{
    // 64 x 64: three 2 x 2 sprites of one colour, then one 60 x 40 of 40
    // colours, whose file (about 2.6 KB) is larger than the data file.
    const auto sheet = [](int x, int y) {
        if (y < 3)
            return std::uint8_t(y >= 1 && x % 8 >= 1 && x % 8 <= 2 && x < 24 ? 1 + x / 8 : 0);
        return std::uint8_t(y >= 8 && y < 48 && x >= 2 && x < 62 ? 1 + (x * 7 + y * 13) % 40 : 0);
    };
    const std::string regions = R"({"frames": {"a": {"frame": {"x": 1, "y": 1, "w": 2, "h": 2}},
        "walk/b": {"frame": {"x": 9, "y": 1, "w": 2, "h": 2}}, "walk/c": {"frame": {"x": 17, "y": 1, "w": 2, "h": 2}},
        "d": {"frame": {"x": 2, "y": 8, "w": 60, "h": 40}}}})";
    // The data file an earlier export wrote, listing a region since taken out.
    const std::string previous = R"({"frames": {"a.bmp": {"frame": {"x": 1, "y": 1, "w": 2, "h": 2}},
        "gone.bmp": {"frame": {"x": 9, "y": 1, "w": 2, "h": 2}}, "walk/gone.bmp": {"frame": {"x": 0, "y": 0, "w": 1, "h": 1}}}})";
    enum class Batch { Sprites, Regions, Reexport, Tiles, Pack, Slice };
    enum class At { First, Amid, Last };
    struct Fault {
        const char* name;
        int signal = 0;
        At pauseAt = At::First;  // the file after which it is sent
        bool diskFull = false;
        long long fileSizeLimit = -1;
        const char* readOnly = nullptr;  // a part of the folder, "" for the folder itself
        std::string message;  // the end of stderr's last line (a warning may come before)
    };
    const std::vector<Fault> signals = {
        {"SIGINT after the first file", SIGINT, At::First, false, -1, nullptr, ""},
        {"SIGTERM amid the files", SIGTERM, At::Amid, false, -1, nullptr, ""},
        {"SIGHUP after the last", SIGHUP, At::Last, false, -1, nullptr, ""},
        {"disk full", 0, At::First, true, -1, nullptr, ": No space left on device"},
        {"file size limit", 0, At::First, false, 2000, nullptr, ": File too large"},
    };
    struct Case {
        Batch batch;
        std::vector<std::string> old;  // files there before, the first of them replaced
        std::vector<Fault> faults;
        std::string point;  // of pauseForTest, less the count
        long long points[3];  // the counts first, amid and last
        long long freePages = 2;  // left on the full disk: less than the batch needs
    };
    const auto readOnly = [](const char* part) {
        return Fault{"read-only", 0, At::First, false, -1, part, ": Permission denied"};
    };
    const auto with = [&signals](std::vector<Fault> more) {
        std::vector<Fault> faults = signals;
        faults.insert(faults.end(), more.begin(), more.end());
        return faults;
    };
    const Case cases[] = {
        {Batch::Sprites, {"sheet_1.bmp", "notes.txt"}, with({readOnly("sheet_1.bmp"), readOnly("")}), "region", {1, 2, 4}},
        {Batch::Regions, {"walk/c.bmp", "a.bmp", "notes.txt"},
         with({readOnly("walk/c.bmp"), readOnly("walk"), readOnly("")}), "region", {1, 2, 4}},
        {Batch::Reexport, {"a.bmp", "gone.bmp", "walk/gone.bmp", "notes.txt"},
         with({readOnly("a.bmp"), readOnly("walk"), readOnly("")}), "region", {1, 2, 4}},
        {Batch::Tiles, {"sheet.map", "notes.txt"}, with({readOnly("sheet.map"), readOnly("")}), "file", {1, 2, 3}},
        {Batch::Pack, {"atlas.bmp", "notes.txt"}, with({readOnly("atlas.bmp"), readOnly("")}), "atlas", {1, 1, 1}, 1},
        {Batch::Slice, {"sheet_1_1.bmp", "notes.txt"}, {readOnly("sheet_1_1.bmp"), readOnly("")}, "tile", {}},
    };
    for (const Case& c : cases) {
        for (const Fault& fault : c.faults) {
            const char* const batchName[] = {"sprites -o", "cut --regions", "cut --regions over an export",
                                             "tiles", "pack", "slice"};
            SCOPED_TRACE(std::string(batchName[int(c.batch)]) + ": " + fault.name + " " +
                         (fault.readOnly ? fault.readOnly : ""));
            TempDir dir;
            SmallDisk disk(1 << 20);
            if (fault.diskFull && !disk.mounted()) {
                std::cout << "skipped \"" << fault.name << "\": " << disk.why() << "\n";
                continue;
            }
            const std::string in = writePicture(dir.path("sheet.bmp"), makePicture(64, 64, distinctPalette(), sheet));
            writeBytes(dir.path("r.json"), {regions.begin(), regions.end()});
            const std::string out = fault.diskFull ? disk.path("out") : dir.path("out");
            for (const std::string& name : c.old) {
                std::filesystem::create_directories(std::filesystem::path(out + "/" + name).parent_path());
                writeBytes(out + "/" + name, {name.begin(), name.end()});
            }
            if (c.batch == Batch::Reexport)
                writeBytes(out + "/sheet.json", {previous.begin(), previous.end()});
            if (fault.readOnly)
                std::filesystem::permissions(out + "/" + fault.readOnly, std::filesystem::perms::owner_write,
                                             std::filesystem::perm_options::remove);
            const auto before = treeOf(out);
            if (fault.diskFull)
                disk.fill("filler", c.freePages);

            std::vector<std::string> args;
            if (c.batch == Batch::Sprites)
                args = {"sprites", in, "--background", "0", "-o", out, "--force"};
            else if (c.batch == Batch::Regions || c.batch == Batch::Reexport)
                args = {"cut", in, "--regions", dir.path("r.json"), "-o", out, "--force"};
            else if (c.batch == Batch::Tiles)
                args = {"tiles", in, "--target", "gba8", "-o", out + "/sheet", "--force"};
            else if (c.batch == Batch::Pack)
                args = {"pack", in, "--regions", dir.path("r.json"), "-o", out + "/atlas.bmp", "--force"};
            else
                args = {"slice", in, "--tile", "16x16", "-o", out, "--force"};
            CliResult r;
            if (fault.signal != 0) {
                PausedCli paused(args, c.point + " " + std::to_string(c.points[int(fault.pauseAt)]));
                ASSERT_TRUE(paused.paused());
                r = paused.resume(fault.signal);
            } else {
                CliOptions options;
                options.fileSizeLimit = fault.fileSizeLimit;
                options.permissionsHold = fault.readOnly != nullptr;
                r = runCli(args, options);
            }
            EXPECT_EQ(r.status, fault.signal != 0 ? 128 + fault.signal : 1) << r.err;
            EXPECT_TRUE(r.err.ends_with(fault.message + (fault.message.empty() ? "" : "\n"))) << r.err;
            EXPECT_EQ(treeOf(out), before);
            if (fault.readOnly)
                std::filesystem::permissions(out + "/" + fault.readOnly, std::filesystem::perms::owner_write,
                                             std::filesystem::perm_options::add);
        }
    }
}

// tiles --rebuild writes one picture, sprites --update one data file:
// stopped once it is written but not in place, out of space, past the file
// size limit, or held up by a file or folder that may not be written, each
// leaves the old file and nothing else.
TEST(WholeOrNothing, ARunWritingOneFileThatFailsOrIsInterruptedLeavesTheOldFile)
{
    struct Case {
        const char* name;
        int signal = 0;  // sent once the file is written
        bool diskFull = false;
        long long fileSizeLimit = -1;
        const char* readOnly = nullptr;  // "file", or "" for the folder
        std::string message;  // the end of stderr
    };
    const Case cases[] = {
        {"SIGINT", SIGINT, false, -1, nullptr, ""},
        {"SIGTERM", SIGTERM, false, -1, nullptr, ""},
        {"SIGHUP", SIGHUP, false, -1, nullptr, ""},
        {"disk full", 0, true, -1, nullptr, ": No space left on device\n"},
        {"file size limit", 0, false, 2000, nullptr, ": File too large\n"},
        {"read-only file", 0, false, -1, "file", ": Permission denied\n"},
        {"read-only folder", 0, false, -1, "", ": Permission denied\n"},
    };
    // A data file whose own field, kept as it is, makes it larger than the limits leave.
    const std::string data = "{\"frames\": {\"a.bmp\": {\"frame\": {\"x\": 0, \"y\": 0, \"w\": 4, \"h\": 4}}}, "
                             "\"notes\": \"" + std::string(5000, 'n') + "\"}";
    for (const bool update : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(update ? "sprites --update: " : "tiles --rebuild: ") + c.name);
            TempDir dir;
            SmallDisk disk(1 << 20);
            if (c.diskFull && !disk.mounted()) {
                std::cout << "skipped \"" << c.name << "\": " << disk.why() << "\n";
                continue;
            }
            // 64 x 64 of 8-bit tiles: the picture (about 5 KB) is larger than the limits leave.
            const std::string in = writePicture(dir.path("sheet.bmp"), makePicture(64, 64, distinctPalette(), [](int x, int y) {
                                                    return std::uint8_t((x * 7 + y * 13) % 40);
                                                }));
            const std::string out = c.diskFull ? disk.path("out") : dir.path("out");
            std::filesystem::create_directory(out);
            const std::string file = out + (update ? "/sheet.json" : "/old.bmp");
            std::vector<std::string> args;
            if (update) {
                writeBytes(file, {data.begin(), data.end()});
                args = {"sprites", in, "--background", "0", "--update", file};
            } else {
                ASSERT_EQ(runCli({"tiles", in, "--target", "generic", "--colors", "64", "-o", dir.path("lvl")}).status,
                          0);
                writeBytes(file, {'o', 'l', 'd'});
                args = {"tiles", "--rebuild", dir.path("lvl.json"), "-o", file, "--force"};
            }
            const std::string readOnly = c.readOnly == nullptr ? "" : *c.readOnly == 0 ? out : file;
            if (c.readOnly)
                std::filesystem::permissions(readOnly, std::filesystem::perms::owner_write,
                                             std::filesystem::perm_options::remove);
            const auto before = treeOf(out);
            if (c.diskFull)
                disk.fill("filler", 1);

            CliResult r;
            if (c.signal != 0) {
                PausedCli paused(args, "written");
                ASSERT_TRUE(paused.paused());
                r = paused.resume(c.signal);
            } else {
                CliOptions options;
                options.fileSizeLimit = c.fileSizeLimit;
                options.permissionsHold = c.readOnly != nullptr;
                r = runCli(args, options);
            }
            EXPECT_EQ(r.status, c.signal != 0 ? 128 + c.signal : 1) << r.err;
            EXPECT_TRUE(r.err.ends_with(c.message)) << r.err;
            EXPECT_EQ(treeOf(out), before);
            if (c.readOnly)
                std::filesystem::permissions(readOnly, std::filesystem::perms::owner_write,
                                             std::filesystem::perm_options::add);
        }
    }
}

// Run A, slicing into a folder it makes, is paused after 10 tiles when run
// B, with --force, starts to slice another sheet of the same name into it:
// B waits for its turn. A then ends, interrupted (taking the folder back
// with its tiles) or done, and B, its turn come, writes its tiles whole, in
// the folder made anew when A took it back.
TEST(WholeOrNothing, ARunIntoTheFolderOfAnotherWaitsAndThenWritesWhole)
{
    for (const int signal : {SIGINT, 0}) {
        SCOPED_TRACE(signal == 0 ? "A goes on" : strsignal(signal));
        TempDir dir;
        std::filesystem::create_directory(dir.path("a"));
        std::filesystem::create_directory(dir.path("b"));
        const std::string inA = sheet(dir.path("a/sheet.bmp"), 0);
        const std::string inB = sheet(dir.path("b/sheet.bmp"), 5);
        const std::string out = dir.path("tiles");
        const std::string alone = dir.path("alone");
        ASSERT_EQ(runCli({"slice", inB, "--tile", "4x4", "-o", alone}).status, 0);

        PausedCli a({"slice", inA, "--tile", "4x4", "-o", out}, "tile 10");
        ASSERT_TRUE(a.paused());
        // A point B never reaches: it goes on once its turn comes.
        PausedCli b({"slice", inB, "--tile", "4x4", "-o", out, "--force"}, "never", PausedCli::Until::PausedOrStderr);
        EXPECT_EQ(b.err(), "palcut-cli: waiting for another palcut run writing into " + out + "\n");

        const CliResult r = a.resume(signal);
        EXPECT_EQ(r.status, signal == 0 ? 0 : 128 + signal) << r.err;
        const CliResult second = b.resume(0);
        EXPECT_EQ(second.status, 0) << second.err;
        EXPECT_EQ(contentsOf(out), contentsOf(alone));
    }
}

}  // namespace
}  // namespace palcut::cli::test
