// What an output path may lead to, and how it is replaced: only regular files,
// through a link only for `cut`, never clobbering a name taken meanwhile,
// durably, whatever the name's length, and never in place of a file the run
// reads.
#include "Fixtures.h"
#include "RunCli.h"

#include "bmp/BmpFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <iostream>
#include <map>
#include <filesystem>
#include <string>
#include <utility>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace palcut::cli::test {
namespace {

namespace fs = std::filesystem;

// Not the start of a BMP file, so a target that still holds these bytes cannot pass for a finished
// cut-out in sizeOf.
const std::vector<std::uint8_t> OldBytes{'o', 'l', 'd'};

// Width and height of the BMP file at `path`, as palcut reads it.
std::pair<int, int> sizeOf(const std::string& path)
{
    const image::Bitmap bitmap = bmp::decode(readBytes(path));
    return {bitmap.width(), bitmap.height()};
}

// An 8 x 8 picture of indices 0 to 2 in diagonal stripes: (3, 1) gives 4 % 3 = 1. The tests count
// on its size, which makes 4 tiles at 4x4 and 16 at 2x2, and on its name, which starts the tile
// names.
std::string sheet(const TempDir& dir)
{
    return writePicture(dir.path("sheet.bmp"),
                        makePicture(8, 8, distinctPalette(), [](int x, int y) { return std::uint8_t((x + y) % 3); }));
}

// A socket bound at `path`; the descriptor can be closed, the name stays.
void makeSocket(const std::string& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Strictly shorter, because copy writes no terminator: the zero left by the {} above has to
    // follow the path.
    ASSERT_LT(path.size(), sizeof address.sun_path);
    path.copy(address.sun_path, path.size());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
}

struct KindCase {
    const char* name;
    // Makes the thing at `path` inside `dir`; returns false to skip.
    std::function<bool(const TempDir& dir, const std::string& path)> make;
    std::string refusal;  // the reason given with --force; empty when it is replaced
};

// Each case works in a fresh TempDir, so fixed names such as real.bmp and fifo cannot meet. A
// maker returns false where the system may refuse the kind, as with mknod, which usually needs
// privileges.
std::vector<KindCase> kindCases()
{
    return {
        {"absent", [](const TempDir&, const std::string&) { return true; }, ""},
        {"regular file",
         [](const TempDir&, const std::string& p) {
             writeBytes(p, OldBytes);
             return true;
         },
         ""},
        {"folder", [](const TempDir&, const std::string& p) { return fs::create_directory(p); }, "it is a folder"},
        {"FIFO", [](const TempDir&, const std::string& p) { return ::mkfifo(p.c_str(), 0644) == 0; }, "it is a FIFO"},
        {"socket",
         [](const TempDir&, const std::string& p) {
             makeSocket(p);
             return true;
         },
         "it is a socket"},
        {"character device",
         [](const TempDir&, const std::string& p) { return ::mknod(p.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0; },
         "it is a character device"},
        {"link to a file",
         [](const TempDir& d, const std::string& p) {
             writeBytes(d.path("real.bmp"), OldBytes);
             fs::create_symlink("real.bmp", p);
             return true;
         },
         ""},
        {"broken link",
         [](const TempDir&, const std::string& p) {
             fs::create_symlink("nowhere.bmp", p);
             return true;
         },
         "it is a symbolic link to a missing file"},
        {"link to a FIFO",
         [](const TempDir& d, const std::string& p) {
             fs::create_symlink(d.path("fifo"), p);
             return ::mkfifo(d.path("fifo").c_str(), 0644) == 0;
         },
         "it is a symbolic link to a FIFO"},
    };
}

// Runs cut twice on every kind it can make, first without and then with --force. A refused kind
// has to give the same reason both times and leave the folder as it was; the others need --force
// once the name exists.
TEST(OutputKinds, CutReplacesOnlyARegularFileOrTheRegularFileALinkNames)
{
    for (const KindCase& c : kindCases()) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string in = sheet(dir);
        const std::string out = dir.path("out.bmp");
        if (!c.make(dir, out)) {
            std::cerr << "skipped: cannot make a " << c.name << " here: " << std::strerror(errno) << "\n";
            continue;
        }
        // Taken after the maker ran, so it already holds link targets; a temporary file left
        // behind by either run would show up as a difference.
        const std::vector<std::string> before = listFolder(dir.root());
        const bool existed = std::string(c.name) != "absent";

        const CliResult plain = runCli({"cut", in, "0", "0", "4", "4", "-o", out});
        const CliResult forced = runCli({"cut", in, "0", "0", "4", "4", "-o", out, "--force"});
        if (!c.refusal.empty()) {
            EXPECT_EQ(plain.status, 1);
            EXPECT_EQ(plain.err, "palcut-cli: Cannot create file " + out + ": " + c.refusal + "\n");
            EXPECT_EQ(forced.status, 1);
            EXPECT_EQ(forced.err, "palcut-cli: Cannot create file " + out + ": " + c.refusal + "\n");
            EXPECT_EQ(listFolder(dir.root()), before);
            continue;
        }
        EXPECT_EQ(plain.status, existed ? 1 : 0) << plain.err;
        if (existed) {
            EXPECT_EQ(plain.err, "palcut-cli: " + out + " already exists; use --force to replace it\n");
        }
        EXPECT_EQ(forced.status, 0) << forced.err;
        EXPECT_EQ(sizeOf(out), std::make_pair(4, 4));
        // sizeOf above read through the link, so together these say that the new picture went into
        // real.bmp and the link itself stayed in place.
        EXPECT_EQ(fs::is_symlink(out), std::string(c.name) == "link to a file");
        std::vector<std::string> after = before;
        if (!existed)
            after = {"out.bmp", "sheet.bmp"};
        EXPECT_EQ(listFolder(dir.root()), after);
    }
}

// Unlike cut, slice refuses a link even with --force. The planted name is the tile of row 1,
// column 0, so 0_0 and 0_1 come before it in row order, yet the folder must hold nothing but the
// link afterwards.
TEST(OutputKinds, ALinkPlantedInASliceFolderIsRefusedAndNotFollowed)
{
    TempDir dir;
    const std::string in = sheet(dir);
    const std::string out = dir.path("tiles");
    const std::string outside = dir.path("outside.bmp");
    writeBytes(outside, OldBytes);
    fs::create_directory(out);
    fs::create_symlink(outside, out + "/sheet_1_0.bmp");

    const CliResult plain = runCli({"slice", in, "--tile", "4x4", "-o", out});
    EXPECT_EQ(plain.status, 1);
    EXPECT_EQ(plain.err, "palcut-cli: " + out + "/sheet_1_0.bmp already exists; use --force to replace it\n");

    const CliResult forced = runCli({"slice", in, "--tile", "4x4", "-o", out, "--force"});
    EXPECT_EQ(forced.status, 1);
    EXPECT_EQ(forced.err, "palcut-cli: Cannot create file " + out + "/sheet_1_0.bmp: it is a symbolic link\n");
    EXPECT_EQ(readBytes(outside), OldBytes);
    EXPECT_EQ(listFolder(out), std::vector<std::string>{"sheet_1_0.bmp"});
    EXPECT_TRUE(fs::is_symlink(out + "/sheet_1_0.bmp"));
}

TEST(OutputKinds, AReplacementDropsSetUserAndGroupIdBits)
{
    TempDir dir;
    const std::string in = sheet(dir);
    const std::string out = dir.path("out.bmp");
    writeBytes(out, OldBytes);
    // Set after the write, since writing to a file can itself clear these bits. 06755 is both
    // set-ID bits plus 0755.
    ASSERT_EQ(::chmod(out.c_str(), 06755), 0);
    const CliResult r = runCli({"cut", in, "0", "0", "4", "4", "-o", out, "--force"});
    ASSERT_EQ(r.status, 0) << r.err;
    struct stat info {};
    ASSERT_EQ(::stat(out.c_str(), &info), 0);
    // The mask drops the file type from st_mode and keeps the set-ID bits, so 0755 shows that they
    // went while the ordinary permissions stayed.
    EXPECT_EQ(info.st_mode & 07777, 0755u);
}

TEST(OutputKinds, NamesAsLongAsTheSystemAllowsAreWritten)
{
    TempDir dir;
    const std::string in = sheet(dir);
    // 251 letters and the 4 bytes of .bmp make 255, the longest name common file systems take.
    // Nothing can be appended to such a name, not even for a temporary file; one more letter below
    // must give the system's own error.
    const std::string longest(255 - 4, 'n');
    const std::string out = dir.path(longest + ".bmp");
    const CliResult cut = runCli({"cut", in, "0", "0", "4", "4", "-o", out});
    EXPECT_EQ(cut.status, 0) << cut.err;
    EXPECT_EQ(sizeOf(out), std::make_pair(4, 4));

    const CliResult tooLong = runCli({"cut", in, "0", "0", "4", "4", "-o", dir.path(longest + "x.bmp")});
    EXPECT_EQ(tooLong.status, 1);
    EXPECT_EQ(tooLong.err, "palcut-cli: Cannot create file " + dir.path(longest + "x.bmp") + ": File name too long\n");

    // Tiles are named NAME_R_C.bmp: a 247-byte NAME makes 255-byte tile names.
    const std::string stem(247, 's');
    fs::copy_file(in, dir.path(stem + ".bmp"));
    const CliResult slice = runCli({"slice", dir.path(stem + ".bmp"), "--tile", "4x4", "-o", dir.path("t")});
    EXPECT_EQ(slice.status, 0) << slice.err;
    EXPECT_EQ(listFolder(dir.path("t")).size(), 4u);
}

// Both writers pass the early check while the name is free; the one that
// comes second to put its file in place is told the name is taken.
TEST(OutputKinds, OfTwoWritersOfANewNameExactlyOneSucceeds)
{
    TempDir dir;
    const std::string in = sheet(dir);
    const std::string out = dir.path("out.bmp");
    // Returns once the process has stopped at the pause point, so the second run falls between the
    // first one's write and its move into place without any sleeping.
    PausedCli first({"cut", in, "0", "0", "4", "4", "-o", out}, "written");
    ASSERT_TRUE(first.paused());
    const CliResult second = runCli({"cut", in, "0", "0", "2", "2", "-o", out});
    EXPECT_EQ(second.status, 0) << second.err;
    const CliResult late = first.resume(0);
    EXPECT_EQ(late.status, 1);
    EXPECT_EQ(late.err, "palcut-cli: " + out + " already exists; use --force to replace it\n");
    // The sizes tell the writers apart: 2 x 2 is the second one's picture, 4 x 4 the first's. The
    // listing then shows that the loser left no temporary file.
    EXPECT_EQ(sizeOf(out), std::make_pair(2, 2));
    EXPECT_EQ(listFolder(dir.root()), (std::vector<std::string>{"out.bmp", "sheet.bmp"}));

    // With --force the later one replaces it, as asked.
    PausedCli forced({"cut", in, "0", "0", "4", "4", "-o", out, "--force"}, "written");
    ASSERT_TRUE(forced.paused());
    EXPECT_EQ(forced.resume(0).status, 0);
    EXPECT_EQ(sizeOf(out), std::make_pair(4, 4));
}

// The order of the calls that make a save durable, as the system sees them.
TEST(OutputKinds, DataAndFolderAreSyncedAroundPuttingTheFileInPlace)
{
    if (::access("/usr/bin/strace", X_OK) != 0)
        GTEST_SKIP() << "strace is not installed";
    TempDir dir;
    const std::string in = sheet(dir);
    CliOptions options;
    // strace writes its trace to stderr, so the calls turn up in the result's err. -f follows
    // child processes and -qq silences strace's own notices.
    options.wrapper = {"/usr/bin/strace", "-f", "-qq", "-e", "trace=fsync,fdatasync,syncfs,linkat,renameat,renameat2"};
    options.environment = {"ASAN_OPTIONS=detect_leaks=0"};  // the leak checker cannot run under ptrace
    const CliResult cut = runCli({"cut", in, "0", "0", "4", "4", "-o", dir.path("out.bmp")}, options);
    ASSERT_EQ(cut.status, 0) << cut.err;
    // This does not match "fdatasync(", where an "a" and not an "f" stands before "sync(", so the
    // two calls can be searched and counted apart.
    const std::size_t sync = cut.err.find("fsync(");
    const std::size_t link = cut.err.find("linkat(");
    ASSERT_NE(sync, std::string::npos) << cut.err;
    ASSERT_NE(link, std::string::npos) << cut.err;
    // Data first, then the name: a crash in between must not leave out.bmp pointing at data that
    // never reached the disk. The fsync sought after linkat is what makes the new name itself
    // last.
    EXPECT_LT(sync, link) << cut.err;
    EXPECT_NE(cut.err.find("fsync(", link), std::string::npos) << "the folder is not synced\n" << cut.err;

    // slice: the data of each tile it wrote, then the folder and the one it
    // was made in; nothing waits for the rest of the file system.
    const CliResult slice = runCli({"slice", in, "--tile", "2x2", "-o", dir.path("t")}, options);
    ASSERT_EQ(slice.status, 0) << slice.err;
    const auto count = [&slice](const std::string& call) {
        std::size_t n = 0;
        for (std::size_t at = slice.err.find(call); at != std::string::npos; at = slice.err.find(call, at + 1))
            ++n;
        return n;
    };
    // 8 x 8 pixels at 2x2 give 4 x 4 = 16 tiles, each synced on its own; the two fsync calls are
    // for the folder t and its parent.
    EXPECT_EQ(count("fdatasync("), 16u) << slice.err;
    EXPECT_EQ(count("syncfs("), 0u) << slice.err;
    EXPECT_EQ(count("fsync("), 2u) << slice.err;
    // The first fsync comes after the last fdatasync: no folder is synced while a tile's data is
    // still outstanding.
    EXPECT_GT(slice.err.find("fsync("), slice.err.rfind("fdatasync(")) << slice.err;
}

// Every command of many files refuses, before it writes anything, an output
// that is a file it reads, the two spelt alike or not: replacing the sheet
// it cuts, or the data it packs or rebuilds from, would lose it. A single
// cut has read its frame whole before it replaces anything, so that a crop
// in place with --force does what it says.
TEST(OutputKinds, NoOutputTakesThePlaceOfAFileTheRunReads)
{
    struct Case {
        const char* name;
        std::vector<std::string> args;  // run in the test's folder
        std::string output;  // as the refusal names them
        std::string input;
    };
    const Case cases[] = {
        {"slice --tiled, the tileset named as the sheet",
         {"slice", "level.png", "--tile", "4x4", "--tiled", "level", "--force"}, "./level.png", "level.png"},
        {"sprites -o, the data file", {"sprites", "sheet.bmp", "--background", "0", "-o", "out", "--data", "./sheet.bmp",
         "--force"}, "./sheet.bmp", "sheet.bmp"},
        {"cut --regions beside the sheet, a region named as it",
         {"cut", "sheet.bmp", "--regions", "r.json", "-o", "sub/..", "--force"}, "sub/../sheet.bmp", "sheet.bmp"},
        {"pack, the atlas", {"pack", "sheet.bmp", "--regions", "r.json", "-o", "./sheet.bmp", "--force"}, "./sheet.bmp",
         "sheet.bmp"},
        {"pack, the data file", {"pack", "sheet.bmp", "--regions", "r.json", "-o", "atlas.bmp", "--data", "./r.json",
         "--force"}, "./r.json", "r.json"},
        {"tiles, a file of the conversion", {"tiles", "lvl.chr", "--target", "gba8", "-o", "lvl", "--force"}, "./lvl.chr",
         "lvl.chr"},
        {"tiles --rebuild, a file it reads back", {"tiles", "--rebuild", "old/lvl.json", "-o", "old/lvl.map", "--force"},
         "old/lvl.map", "old/lvl.map"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const image::Bitmap picture =
            makePicture(16, 16, distinctPalette(), [](int x, int y) { return std::uint8_t(x < 4 && y < 4 ? 1 + x : 0); });
        writePicture(dir.path("sheet.bmp"), picture);
        writePicture(dir.path("lvl.chr"), picture);
        writePngPicture(dir.path("level.png"), picture);
        fs::create_symlink("sheet.bmp", dir.path("link.bmp"));
        fs::create_directory(dir.path("sub"));
        const std::string regions = R"({"frames": {"sheet": {"frame": {"x": 0, "y": 0, "w": 4, "h": 4}}}})";
        writeBytes(dir.path("r.json"), {regions.begin(), regions.end()});
        ASSERT_EQ(runCli({"tiles", dir.path("sheet.bmp"), "--target", "gba8", "-o", dir.path("old/lvl")}).status, 0);
        std::map<std::string, std::vector<std::uint8_t>> before;
        for (const auto& entry : fs::recursive_directory_iterator(dir.root()))
            if (entry.is_regular_file())
                before[entry.path().string()] = readBytes(entry.path().string());

        CliOptions options;
        options.workingFolder = dir.root();
        const CliResult r = runCli(c.args, options);
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(r.err.ends_with("palcut-cli: Cannot create file " + c.output + ": it is " + c.input +
                                    ", which this run reads\n"))
            << r.err;
        std::map<std::string, std::vector<std::uint8_t>> after;
        for (const auto& entry : fs::recursive_directory_iterator(dir.root()))
            if (entry.is_regular_file())
                after[entry.path().string()] = readBytes(entry.path().string());
        EXPECT_EQ(after, before);
    }
    TempDir dir;
    writePicture(dir.path("sheet.bmp"), makePicture(16, 16, distinctPalette(), [](int x, int) { return std::uint8_t(x); }));
    CliOptions options;
    options.workingFolder = dir.root();
    const CliResult crop = runCli({"cut", "sheet.bmp", "1", "0", "2", "2", "-o", "./sheet.bmp", "--force"}, options);
    ASSERT_EQ(crop.status, 0) << crop.err;
    const image::Bitmap cropped = bmp::decode(readBytes(dir.path("sheet.bmp")));
    EXPECT_EQ(cropped.width(), 2);
    EXPECT_EQ(cropped.height(), 2);
    EXPECT_EQ(cropped.bitsPerPixel(), 1) << "the crop of two colours";
}

}  // namespace
}  // namespace palcut::cli::test
