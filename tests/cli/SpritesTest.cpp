// `sprites`, `cut --regions` and `slice --data`: finding the sprites of a
// sheet, exporting regions with their data file, reading the data file back,
// and the refusals of bad input.
#include "Fixtures.h"
#include "RunCli.h"

#include "core/files/DataFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace palcut::cli::test {
namespace {

// A sheet drawn as text, one string a row: '.' is index 0, a digit its index.
image::Bitmap sheetOf(const std::vector<std::string>& lines)
{
    return support::pictureOf({lines.begin(), lines.end()}, distinctPalette());
}

}  // namespace
}  // namespace palcut::cli::test

namespace palcut::core {
// How a failed expectation shows a region.
void PrintTo(const NamedRegion& region, std::ostream* out)
{
    *out << region.name << " (" << region.rect.left << ", " << region.rect.top << ", " << region.rect.width << " x "
         << region.rect.height << ")";
}
}  // namespace palcut::core

namespace palcut::cli::test {
namespace {

// The regions of a data file as `cut --regions` reads them (names with the extension added).
std::vector<core::NamedRegion> regionsOf(const std::string& text, int width = 1000, int height = 1000)
{
    core::DataFileLimits limits;
    limits.width = width;
    limits.height = height;
    limits.extension = ".bmp";
    return core::readDataFile(text, limits);
}

// Every regular file under a folder, by its path inside it, sorted.
std::vector<std::string> filesUnder(const std::string& folder)
{
    std::vector<std::string> files;
    if (!std::filesystem::exists(folder))
        return files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files.push_back(std::filesystem::relative(entry.path(), folder).string());
    std::sort(files.begin(), files.end());
    return files;
}

TEST(Sprites, FindsTheSpritesOfASheetByItsRules)
{
    struct Case {
        const char* rule;
        std::vector<std::string> rows;
        std::vector<std::string> extra;
        std::vector<core::NamedRegion> expected;
    };
    const Case cases[] = {
        {"two sprites touching at a corner are one",
         {"......", ".11...", ".11...", "...22.", "...22.", "......"},
         {},
         {{"s_0.bmp", {1, 1, 4, 4}}}},
        {"a speck goes with --min 2x2", {"11..3", "11...", "....."}, {"--min", "2x2"}, {{"s_0.bmp", {0, 0, 2, 2}}}},
        {"rows of different heights come out row by row",
         // The tall sprite opens the first row, which the lower one beside it joins: left to right in it.
         {"....55", "11..55", "11..55", "....55", "22....", "......", ".33.4.", "......"},
         {},
         {{"s_0.bmp", {0, 1, 2, 2}},
          {"s_1.bmp", {4, 0, 2, 4}},
          {"s_2.bmp", {0, 4, 2, 1}},
          {"s_3.bmp", {1, 6, 2, 1}},
          {"s_4.bmp", {4, 6, 1, 1}}}},
        {"a speck inside a sprite's box merges with it",
         {"1111.", "1....", "1.2..", "1....", "....."},
         {},
         {{"s_0.bmp", {0, 0, 4, 4}}}},
        {"--merge joins boxes that come close",
         {"1.2...3"},
         {"--merge", "1"},
         {{"s_0.bmp", {0, 0, 3, 1}}, {"s_1.bmp", {6, 0, 1, 1}}}},
        {"--in looks inside the rectangle only", {"1.2.3", "....."}, {"--in", "1,0,3,2"}, {{"s_0.bmp", {2, 0, 1, 1}}}},
        {"--background names the background",
         {"1111", "1221", "1111"},
         {"--background", "1"},
         {{"s_0.bmp", {1, 1, 2, 1}}}},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::string in = writePicture(dir.path("s.bmp"), sheetOf(c.rows));
        // Index 0 is the background unless the case says otherwise: the top-left pixel would be by default.
        std::vector<std::string> args{"sprites", in};
        if (std::find(c.extra.begin(), c.extra.end(), "--background") == c.extra.end())
            args.insert(args.end(), {"--background", "0"});
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const CliResult r = runCli(args);
        ASSERT_EQ(r.status, 0) << c.rule << ": " << r.err;
        EXPECT_EQ(regionsOf(r.out), c.expected) << c.rule;
        EXPECT_EQ(listFolder(dir.root()), std::vector<std::string>{"s.bmp"}) << c.rule;
    }
}

TEST(Sprites, BackgroundByTransparencyTakesEveryTransparentEntry)
{
    // Entries 0 and 5 are fully transparent, in different colours; entry 6 is half so.
    TempDir dir;
    image::Bitmap sheet = sheetOf({"0505.", "51.56", "05050"});
    std::vector<std::uint8_t> alpha(7, 255);
    alpha[0] = alpha[5] = 0;
    alpha[6] = 128;
    sheet.setAlpha(alpha);
    const std::string in = writePngPicture(dir.path("t.png"), sheet);
    const CliResult r = runCli({"sprites", in});
    ASSERT_EQ(r.status, 0) << r.err;
    core::DataFileLimits limits;
    limits.width = 5;
    limits.height = 3;
    limits.extension = ".png";
    EXPECT_EQ(core::readDataFile(r.out, limits),
              (std::vector<core::NamedRegion>{{"t_0.png", {1, 1, 1, 1}}, {"t_1.png", {4, 1, 1, 1}}}));
}

TEST(Sprites, ExportWritesEachRegionAsCutWritesItAndTheDataFile)
{
    TempDir dir;
    const std::string in = writePicture(
        dir.path("hero.bmp"), sheetOf({"........", ".12..33.", ".21..34.", "........", "..7777..", "........"}));
    const std::string out = dir.path("out");
    const CliResult r = runCli({"sprites", in, "-o", out, "--first", "0"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "found: 3 sprites\nwritten: 3 files to " + out + " and the data file " + out + "/hero.json\n");
    EXPECT_EQ(filesUnder(out), (std::vector<std::string>{"hero.json", "hero_0.bmp", "hero_1.bmp", "hero_2.bmp"}));

    const std::string data = readText(out + "/hero.json");
    const std::vector<core::NamedRegion> regions = regionsOf(data);
    ASSERT_EQ(regions.size(), 3u);
    for (const core::NamedRegion& region : regions) {
        const core::Rect& f = region.rect;
        const std::string single = dir.path("single.bmp");
        const CliResult cut = runCli({"cut", in, std::to_string(f.left), std::to_string(f.top), std::to_string(f.width),
                                      std::to_string(f.height), "-o", single, "--first", "0", "--force"});
        ASSERT_EQ(cut.status, 0) << cut.err;
        EXPECT_EQ(readBytes(out + "/" + region.name), readBytes(single)) << region.name;
    }
    // The sheet index behind each written entry, the kept-first colour first.
    EXPECT_NE(data.find("\"hero_0.bmp\": {\"frame\":{\"x\":1,\"y\":1,\"w\":2,\"h\":2}"), std::string::npos) << data;
    EXPECT_NE(data.find("\"palcut\":{\"palette\":[0,1,2]}"), std::string::npos) << data;
    EXPECT_NE(data.find("\"palcut\":{\"palette\":[0,3,4]}"), std::string::npos) << data;
    // The sheet named from the data file's folder, out/ inside the sheet's.
    EXPECT_NE(data.find("\"image\":\"../hero.bmp\""), std::string::npos) << data;

    // Again: refused without --force, nothing touched; replaced with it.
    const CliResult again = runCli({"sprites", in, "-o", out});
    EXPECT_EQ(again.status, 1);
    EXPECT_EQ(again.err,
              "palcut-cli: " + out +
                  "/hero_0.bmp and 3 other files already exist; use --force to replace "
                  "them\n");
    EXPECT_EQ(readText(out + "/hero.json"), data);
    const CliResult forced = runCli({"sprites", in, "-o", out, "--force", "--data", dir.path("elsewhere.json")});
    ASSERT_EQ(forced.status, 0) << forced.err;
    EXPECT_EQ(regionsOf(readText(dir.path("elsewhere.json"))), regions);
}

TEST(Sprites, CutRegionsGivesTheSameFilesFromEveryLayout)
{
    TempDir dir;
    const std::string in = writePicture(dir.path("sheet.bmp"), sheetOf({"12..3", "21..3", ".....", "44444"}));
    const std::string first = dir.path("first");
    ASSERT_EQ(runCli({"sprites", in, "--background", "0", "-o", first, "--format", "png"}).status, 0);
    const std::vector<std::string> files = filesUnder(first);
    ASSERT_EQ(files, (std::vector<std::string>{"sheet.json", "sheet_0.png", "sheet_1.png", "sheet_2.png"}));

    const std::string array = R"({"frames": [
        {"filename": "sheet_0", "frame": {"x": 0, "y": 0, "w": 2, "h": 2}},
        {"filename": "sheet_1.png", "frame": {"x": 4, "y": 0, "w": 1, "h": 2}},
        {"filename": "sheet_2", "frame": {"x": 0, "y": 3, "w": 5, "h": 1}}]})";
    const std::string slices = R"({"frames": {}, "meta": {"slices": [
        {"name": "sheet_0", "keys": [{"frame": 0, "bounds": {"x": 0, "y": 0, "w": 2, "h": 2}}]},
        {"name": "sheet_1", "keys": [{"frame": 0, "bounds": {"x": 4, "y": 0, "w": 1, "h": 2}}]},
        {"name": "sheet_2.png", "keys": [{"frame": 0, "bounds": {"x": 0, "y": 3, "w": 5, "h": 1}}]}]}})";
    writeBytes(dir.path("array.json"), std::vector<std::uint8_t>(array.begin(), array.end()));
    writeBytes(dir.path("slices.json"), std::vector<std::uint8_t>(slices.begin(), slices.end()));
    for (const std::string& layout : {first + "/sheet.json", dir.path("array.json"), dir.path("slices.json")}) {
        const std::string out = dir.path("again");
        std::filesystem::remove_all(out);
        const CliResult r = runCli({"cut", in, "--regions", layout, "-o", out, "--format", "png"});
        ASSERT_EQ(r.status, 0) << layout << ": " << r.err;
        EXPECT_EQ(filesUnder(out), files) << layout;
        for (const std::string& file : files)
            EXPECT_EQ(readBytes(out + "/" + file), readBytes(first + "/" + file)) << layout << " " << file;
    }
}

TEST(Sprites, ANameWithASlashMakesASubfolderInsideTheFolderOnly)
{
    TempDir dir;
    const std::string in = writePicture(dir.path("sheet.bmp"), sheetOf({"12", "34"}));
    const std::string regions = R"({"frames": {
        "walk/0": {"frame": {"x": 0, "y": 0, "w": 1, "h": 1}},
        "walk/left/1": {"frame": {"x": 1, "y": 0, "w": 1, "h": 1}},
        "idle": {"frame": {"x": 0, "y": 1, "w": 2, "h": 1}}}})";
    writeBytes(dir.path("r.json"), std::vector<std::uint8_t>(regions.begin(), regions.end()));
    const std::string out = dir.path("out");
    // walk/0 holds the top-left pixel's colour alone.
    const CliResult r = runCli({"cut", in, "--regions", dir.path("r.json"), "-o", out, "--allow-empty"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(filesUnder(out), (std::vector<std::string>{"idle.bmp", "sheet.json", "walk/0.bmp", "walk/left/1.bmp"}));

    // A subfolder's name taken by a link is refused, never followed; nothing is written.
    const std::string linked = dir.path("linked");
    std::filesystem::create_directories(linked);
    std::filesystem::create_directories(dir.path("away"));
    std::filesystem::create_directory_symlink(dir.path("away"), linked + "/walk");
    const CliResult refused = runCli({"cut", in, "--regions", dir.path("r.json"), "-o", linked, "--allow-empty"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find(linked + "/walk"), std::string::npos) << refused.err;
    EXPECT_EQ(filesUnder(linked), std::vector<std::string>{});
    EXPECT_EQ(filesUnder(dir.path("away")), std::vector<std::string>{});
}

TEST(Sprites, BadInputIsRefusedWithAMessageAndNothingWritten)
{
    TempDir dir;
    const std::string in = writePicture(dir.path("sheet.bmp"), sheetOf({"1.2.", "....", "3..4"}));
    const auto frame = [](const std::string& name, const std::string& rect) {
        return "{\"frames\": {\"" + name + "\": {\"frame\": " + rect + "}}}";
    };
    const std::string ok = "{\"x\": 0, \"y\": 0, \"w\": 1, \"h\": 1}";
    struct Case {
        std::string data;
        std::vector<std::string> extra;
        std::string message;
    };
    const Case cases[] = {
        {"{\"frames\": {\n  \"a\": }", {}, "not JSON: line 2, column 8: "},
        {"{\"sprites\": []}", {}, "not a data file of regions"},
        {frame("a", "{\"x\": 3, \"y\": 0, \"w\": 2, \"h\": 1}"), {}, "regions outside the picture (4 × 3): \"a\""},
        {frame("a", "{\"x\": -1, \"y\": 0, \"w\": 1, \"h\": 1}"), {}, "has a negative \"x\""},
        {frame("a", "{\"x\": 0, \"y\": 0, \"w\": 0, \"h\": 1}"), {}, "is empty"},
        {frame("/etc/a", ok), {}, "is absolute"},
        {frame("../a", ok), {}, "holds \"..\""},
        {frame("a\\u0001b", ok), {}, "holds a control character"},
        {frame(".bmp", ok), {}, "the name \".bmp\" is empty before its extension"},
        {frame("  /a", ok), {}, "the name \"  /a\" has a folder of spaces only"},
        {frame(std::string(300, 'n'), ok), {}, "has a part longer than 255 bytes"},
        {"{\"frames\": [{\"filename\": \"a\", \"frame\": " + ok + "}, {\"filename\": \"a.bmp\", \"frame\": " + ok +
             "}]}",
         {},
         "the names \"a\" and \"a.bmp\" both make the file \"a.bmp\""},
        {"{\"frames\": [{\"filename\": \"a\", \"frame\": " + ok + "}, {\"filename\": \"b\", \"frame\": " + ok + "}]}",
         {"--max-tiles", "1"},
         "holds 2 regions, more than the limit of 1"},
    };
    for (const Case& c : cases) {
        writeBytes(dir.path("r.json"), std::vector<std::uint8_t>(c.data.begin(), c.data.end()));
        std::vector<std::string> args{"cut", in, "--regions", dir.path("r.json"), "-o", dir.path("out")};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const CliResult r = runCli(args);
        EXPECT_EQ(r.status, 1) << c.data;
        EXPECT_EQ(r.err.rfind("palcut-cli: " + dir.path("r.json") + ": ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_FALSE(std::filesystem::exists(dir.path("out"))) << c.data;
    }
    // Too large to be a data file of regions: refused before it is read.
    std::filesystem::resize_file(dir.path("r.json"), (std::uintmax_t{256} << 20) + 1);  // sparse
    const CliResult large = runCli({"cut", in, "--regions", dir.path("r.json"), "-o", dir.path("out")});
    EXPECT_EQ(large.status, 1);
    EXPECT_EQ(large.err,
              "palcut-cli: " + dir.path("r.json") +
                  ": the file holds 268435457 bytes, more than a data file of regions may (256 MiB)\n");
    EXPECT_FALSE(std::filesystem::exists(dir.path("out")));

    const CliResult background = runCli({"sprites", in, "--background", "256", "-o", dir.path("out")});
    EXPECT_EQ(background.status, 1);
    EXPECT_EQ(background.err, "palcut-cli: there is no palette index 256 for the background\n");
    const CliResult many = runCli({"sprites", in, "--background", "0", "--max-tiles", "3", "-o", dir.path("out")});
    EXPECT_EQ(many.status, 1);
    EXPECT_EQ(many.err, "palcut-cli: 4 sprites, more than the limit of 3; --max-tiles 4 allows them\n");
    EXPECT_FALSE(std::filesystem::exists(dir.path("out")));
    // An area wholly outside the picture holds nothing to look at, which is said, as for cut's regions.
    for (const char* area : {"4,0,1,1", "0,3,9,9", "100,100,5,5"}) {
        const CliResult outside = runCli({"sprites", in, "--in", area, "-o", dir.path("out")});
        EXPECT_EQ(outside.status, 1) << area;
        EXPECT_EQ(outside.err, "palcut-cli: --in " + std::string(area) + " lies wholly outside the picture (4 × 3)\n");
        EXPECT_EQ(outside.out, "");
    }
    EXPECT_FALSE(std::filesystem::exists(dir.path("out")));
}

TEST(Sprites, ADataFileNamedAsOneOfTheFilesWrittenIsRefused)
{
    // However its name is spelt, it would be written over that file.
    TempDir dir;
    const std::string in = writePicture(dir.path("sheet.bmp"), sheetOf({"1.2.", "....", "3..4"}));
    const std::string regions = R"({"frames": {"a": {"frame": {"x": 0, "y": 0, "w": 2, "h": 2}}}})";
    writeBytes(dir.path("r.json"), std::vector<std::uint8_t>(regions.begin(), regions.end()));
    const struct {
        std::vector<std::string> args;  // the last two: --data and its name
        std::string overwritten;
    } cases[] = {
        {{"cut", in, "--regions", dir.path("r.json"), "-o", dir.path("out"), "--data", dir.path("out/./a.bmp")},
         "out/a.bmp"},
        {{"sprites", in, "-o", dir.path("out"), "--data", dir.path("out/../out/sheet_0.bmp")}, "out/sheet_0.bmp"},
        {{"slice", in, "--tile", "2x1", "-o", dir.path("out"), "--data", dir.path("out/sheet_1_1.bmp")},
         "out/sheet_1_1.bmp"},
    };
    for (const auto& c : cases) {
        const std::vector<std::string> first(c.args.begin(), c.args.end() - 2);
        ASSERT_EQ(runCli(first).status, 0) << c.args.front();
        const std::vector<std::uint8_t> before = readBytes(dir.path(c.overwritten));
        std::vector<std::string> again = c.args;
        again.push_back("--force");
        const CliResult r = runCli(again);
        EXPECT_EQ(r.status, 1) << c.args.front();
        EXPECT_NE(r.err.find("the data file \"" + c.args.back() + "\" is one of the files written"), std::string::npos)
            << r.err;
        EXPECT_EQ(readBytes(dir.path(c.overwritten)), before) << c.args.front();
        std::filesystem::remove_all(dir.path("out"));
    }
}

// The output folder not there yet, and the two paths spelt apart: the data
// file is told to be one of the files by the folder once made and the name.
TEST(Sprites, ADataFileSpeltApartFromTheFolderOfTheFilesIsStillRefused)
{
    TempDir dir;
    const std::string in = writePicture(dir.path("sheet.bmp"), sheetOf({"1.2.", "....", "3..4"}));
    const std::string regions = R"({"frames": {"a": {"frame": {"x": 0, "y": 0, "w": 2, "h": 2}},
        "b": {"frame": {"x": 2, "y": 0, "w": 2, "h": 2}}}})";
    writeBytes(dir.path("two.json"), std::vector<std::uint8_t>(regions.begin(), regions.end()));
    const std::vector<std::string> cut{"cut", "sheet.bmp", "--regions", "two.json"};
    const std::vector<std::string> sprites{"sprites", "sheet.bmp", "--background", "0"};
    const std::vector<std::string> slice{"slice", "sheet.bmp", "--tile", "2x1"};
    const struct {
        std::vector<std::string> command;
        std::string folder;
        std::string data;
        std::string file;  // as the refusal names it
    } cases[] = {
        {cut, "o", "./o/a.bmp", "o/a.bmp"},
        {cut, "o", dir.path("o/a.bmp"), "o/a.bmp"},
        {cut, "./o", "o/a.bmp", "./o/a.bmp"},
        {sprites, "o", "./o/sheet_0.bmp", "o/sheet_0.bmp"},
        {sprites, "o", dir.path("o/sheet_1.bmp"), "o/sheet_1.bmp"},
        {sprites, "./o", "o/sheet_0.bmp", "./o/sheet_0.bmp"},
        {slice, "o", "./o/sheet_1_1.bmp", "o/sheet_1_1.bmp"},
        {slice, "o", dir.path("o/sheet_0_0.bmp"), "o/sheet_0_0.bmp"},
        {slice, "./o", "o/sheet_2_1.bmp", "./o/sheet_2_1.bmp"},
    };
    CliOptions options;
    options.workingFolder = dir.root();
    for (const auto& c : cases) {
        for (const bool force : {true, false}) {
            std::vector<std::string> args = c.command;
            args.insert(args.end(), {"-o", c.folder, "--data", c.data});
            if (force)
                args.push_back("--force");
            SCOPED_TRACE(args[0] + " -o " + c.folder + " --data " + c.data + (force ? " --force" : ""));
            const CliResult r = runCli(args, options);
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.err,
                      "palcut-cli: the data file \"" + c.data + "\" is one of the files written: \"" + c.file + "\"\n");
            EXPECT_EQ(listFolder(dir.root()), (std::vector<std::string>{"sheet.bmp", "two.json"}));
        }
    }
}

TEST(Sprites, SliceDataListsEveryTileARepeatNamingTheFileOfItsFirst)
{
    // Three 2 x 2 tiles; the second repeats the first.
    TempDir dir;
    const std::string in = writePicture(dir.path("s.bmp"), sheetOf({"121233", "212134"}));
    const std::string out = dir.path("tiles");
    const CliResult r = runCli({"slice", in, "--tile", "2x2", "--unique", "-o", out, "--data", dir.path("tiles.json")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(filesUnder(out), (std::vector<std::string>{"s_0_0.bmp", "s_0_2.bmp"}));
    const std::string data = readText(dir.path("tiles.json"));
    EXPECT_EQ(regionsOf(data),
              (std::vector<core::NamedRegion>{
                  {"s_0_0.bmp", {0, 0, 2, 2}}, {"s_0_1.bmp", {2, 0, 2, 2}}, {"s_0_2.bmp", {4, 0, 2, 2}}}));
    EXPECT_NE(data.find("\"s_0_0.bmp\": {\"frame\":{\"x\":0,\"y\":0,\"w\":2,\"h\":2},\"rotated\":false,"
                        "\"trimmed\":false,\"spriteSourceSize\":{\"x\":0,\"y\":0,\"w\":2,\"h\":2},\"sourceSize\":"
                        "{\"w\":2,\"h\":2},\"palcut\":{\"palette\":[1,2]}}"),
              std::string::npos)
        << data;
    EXPECT_NE(data.find("\"palcut\":{\"palette\":[1,2],\"sameAs\":\"s_0_0.bmp\"}"), std::string::npos) << data;
    EXPECT_NE(data.find("\"palcut\":{\"palette\":[3,4]}"), std::string::npos) << data;

    // An existing data file is refused without --force, before any tile is written.
    const CliResult again =
        runCli({"slice", in, "--tile", "2x2", "-o", dir.path("more"), "--data", dir.path("tiles.json")});
    EXPECT_EQ(again.status, 1);
    EXPECT_EQ(again.err, "palcut-cli: " + dir.path("tiles.json") + " already exists; use --force to replace it\n");
    EXPECT_FALSE(std::filesystem::exists(dir.path("more")));
}

}  // namespace
}  // namespace palcut::cli::test
