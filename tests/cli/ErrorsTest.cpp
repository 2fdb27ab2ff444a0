// Exit statuses and messages: usage errors (2), unreadable or unsuitable
// pictures (1), and the help and version texts (0).
#include "Fixtures.h"
#include "RunCli.h"

#include "bmp/BmpFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace palcut::cli::test {
namespace {

void put(std::vector<std::uint8_t>& bytes, std::uint32_t value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes.push_back(std::uint8_t(value >> (8 * i)));
}

// A 1 x 1 picture at 24 bits per pixel.
std::vector<std::uint8_t> directColourFile()
{
    std::vector<std::uint8_t> b{'B', 'M'};
    put(b, 58, 4), put(b, 0, 4), put(b, 54, 4);
    put(b, 40, 4), put(b, 1, 4), put(b, 1, 4), put(b, 1, 2), put(b, 24, 2);
    put(b, 0, 4), put(b, 4, 4), put(b, 0, 4), put(b, 0, 4), put(b, 0, 4), put(b, 0, 4);
    put(b, 0x00112233, 4);
    return b;
}

class Errors : public testing::Test {
protected:
    void SetUp() override
    {
        good = writePicture(dir.path("good.bmp"),
                            makePicture(4, 4, distinctPalette(), [](int x, int) { return std::uint8_t(x); }));
    }

    TempDir dir;
    std::string good;
};

TEST_F(Errors, UsageErrorsExitWithTwo)
{
    struct Case {
        std::vector<std::string> args;
        std::string firstLine;  // of stderr
    };
    const std::string out = dir.path("out.bmp");
    const Case cases[] = {
        {{}, "a command is required: info, cut, slice, sprites, palettes, tiles or pack"},
        {{"crop", good},
         "unknown command 'crop'; the commands are info, cut, slice, sprites, palettes, tiles and pack"},
        {{"cut", good, "0", "0", "4", "4"}, "--output is required"},
        {{"cut", good, "0", "0", "4", "-o", out}, "X Y W H (or --regions) is required"},
        {{"cut", good, "0", "0", "4", "4", "--regions", "r.json", "-o", out},
         "X Y W H: a frame and --regions exclude each other"},
        {{"cut", good, "0", "0", "4", "4", "-o", out, "--format", "png"}, "--format: goes with --regions only"},
        {{"sprites", good, "--min", "0x2"}, "--min: values must lie between 1 and 1073741824, got '0x2'"},
        {{"sprites", good, "--in", "0,0,4"}, "--in: expected X,Y,W,H, e.g. 0,0,64,32, got '0,0,4'"},
        {{"sprites", good, "--data", "d.json"}, "--data requires --output"},
        {{"cut", good, "0", "0", "0", "4", "-o", out}, "W: Value 0 not in range 1 to 1073741824"},
        {{"cut", good, "x", "0", "4", "4", "-o", out}, "X: Value x not in range -1073741824 to 1073741824"},
        {{"cut", good, "0", "0", "4", "4", "-o", out, "--depth", "2"}, "--depth: 2 not in {1,4,8}"},
        {{"cut", good, "0", "0", "4", "4", "-o", out, "--first", "256"}, "--first: Value 256 not in range 0 to 255"},
        {{"cut", good, "0", "0", "4", "4", "-o", out, "--keep-palette", "--first", "3"},
         "--first excludes --keep-palette"},
        {{"cut", good, "0", "0", "4", "4", "-o", out, "--keep-palette", "--map"}, "--keep-palette excludes --map"},
        {{"slice", good, "--tile", "16", "-o", out}, "--tile: expected WxH, e.g. 16x16, got '16'"},
        {{"slice", good, "--tile", "0x4", "-o", out}, "--tile: values must lie between 1 and 1073741824, got '0x4'"},
        {{"slice", good, "--tile", "4x4", "--offset", "-1,0", "-o", out},
         "--offset: values must lie between 0 and 1073741824, got '-1,0'"},
        {{"slice", good, "--tile", "4x4", "--spacing", "1;1", "-o", out},
         "--spacing: expected X,Y, e.g. 1,1, got '1;1'"},
        {{"slice", good, "--tile", "99999999999x1", "-o", out},
         "--tile: values must lie between 1 and 1073741824, got '99999999999x1'"},
        {{"slice", good, "--tile", "4x4", "--max-tiles", "0", "-o", out},
         "--max-tiles: expected a whole number from 1 to 9223372036854775807, got '0'"},
        {{"slice", good, "--tile", "4x4", "--max-tiles", "99999999999999999999", "-o", out},
         "--max-tiles: expected a whole number from 1 to 9223372036854775807, got '99999999999999999999'"},
        {{"cut", good, "99999999999", "0", "4", "4", "-o", out},
         "X: Value 99999999999 not in range -1073741824 to 1073741824"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firstLine);
        const CliResult r = runCli(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.substr(0, r.err.find('\n')), "palcut-cli: " + c.firstLine);
        EXPECT_NE(r.err.find("--help' for more information."), std::string::npos) << r.err;
    }
    EXPECT_EQ(listFolder(dir.root()), std::vector<std::string>{"good.bmp"});
}

TEST_F(Errors, PicturesThatCannotBeCutExitWithOne)
{
    writeBytes(dir.path("empty.bmp"), {});
    writeBytes(dir.path("short.bmp"), {'B', 'M', 0, 0, 0});
    writeBytes(dir.path("text.bmp"), std::vector<std::uint8_t>(60, 'x'));
    writeBytes(dir.path("rgb.bmp"), directColourFile());
    writeBytes(dir.path("four.bmp"), bmp::encode(image::Bitmap::indexed(4, 2, 2)));
    const std::string missing = dir.path("missing.bmp");

    struct Case {
        std::string file;
        std::string message;
    };
    const auto notEightBit = [](const std::string& file, const std::string& format) {
        return file + ": not an 8-bit picture (" + format +
            "); only 8-bit (256-colour) BMP and palette PNG pictures can be cut";
    };
    const Case cases[] = {
        {missing, "Cannot open file " + missing + ": No such file or directory"},
        {dir.root(), "Cannot open file " + dir.root() + ": it is a folder"},
        {dir.path("short.bmp"), "Stream read error: " + dir.path("short.bmp") + ": the file ends inside its header"},
        {dir.path("text.bmp"),
         "Bitmap image is not valid: " + dir.path("text.bmp") +
             " is a text file; palcut opens 8-bit BMP and palette PNG files"},
        {dir.path("empty.bmp"), notEightBit(dir.path("empty.bmp"), "no pixels")},
        {dir.path("rgb.bmp"), notEightBit(dir.path("rgb.bmp"), "24-bit") + ConvertHint},
        {dir.path("four.bmp"), notEightBit(dir.path("four.bmp"), "4-bit palettised")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::vector<std::vector<std::string>> commands{
            {"cut", c.file, "0", "0", "1", "1", "-o", dir.path("out.bmp")},
            {"slice", c.file, "--tile", "1x1", "-o", dir.path("tiles")},
        };
        for (const auto& args : commands) {
            const CliResult r = runCli(args);
            EXPECT_EQ(r.status, 1) << args[0];
            EXPECT_EQ(r.err, "palcut-cli: " + c.message + "\n") << args[0];
            EXPECT_EQ(r.out, "") << args[0];
        }
    }
    EXPECT_FALSE(std::filesystem::exists(dir.path("out.bmp")));
    EXPECT_FALSE(std::filesystem::exists(dir.path("tiles")));
}

// Names go to the terminal with their control characters (and bytes that
// are not UTF-8) escaped as `ls -b` shows them; the files keep their names.
TEST_F(Errors, NamesAreShownWithTheirControlCharactersEscaped)
{
    struct Case {
        std::string name;  // under the test's folder
        std::string shown;
    };
    const Case cases[] = {
        {"a\x1b[31mred.bmp", "a\\033[31mred.bmp"},
        {"two\nlines\r.bmp", "two\\nlines\\r.bmp"},
        {"bell\a tab\t.bmp", "bell\\a tab\\t.bmp"},
        {"C1 \xc2\x9b and \xff.bmp", "C1 \\302\\233 and \\377.bmp"},
        {"caf\xc3\xa9 \\ back.bmp", "caf\xc3\xa9 \\\\ back.bmp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        const std::string missing = dir.path("missing " + c.name);
        const std::string shownMissing = dir.path("missing " + c.shown);
        const CliResult info = runCli({"info", missing});
        EXPECT_EQ(info.err, "palcut-cli: Cannot open file " + shownMissing + ": No such file or directory\n");

        const std::string out = dir.path(c.name);
        const CliResult cut = runCli({"cut", good, "0", "0", "2", "2", "-o", out});
        ASSERT_EQ(cut.status, 0) << cut.err;
        EXPECT_NE(cut.out.find("written: " + dir.path(c.shown) + ", "), std::string::npos) << cut.out;
        EXPECT_EQ(readBytes(out).size(), 70u);
        const CliResult again = runCli({"cut", good, "0", "0", "2", "2", "-o", out});
        EXPECT_EQ(again.err, "palcut-cli: " + dir.path(c.shown) + " already exists; use --force to replace it\n");

        const std::string tiles = dir.path("tiles " + c.name);
        const CliResult slice = runCli({"slice", good, "--tile", "2x2", "-o", tiles});
        ASSERT_EQ(slice.status, 0) << slice.err;
        EXPECT_NE(slice.out.find("written: 4 files to " + dir.path("tiles " + c.shown) + "\n"), std::string::npos)
            << slice.out;
        EXPECT_EQ(listFolder(tiles).size(), 4u);

        const CliResult usage = runCli({"slice", good, "--tile", c.name, "-o", tiles});
        EXPECT_EQ(usage.err.substr(0, usage.err.find('\n')),
                  "palcut-cli: --tile: expected WxH, e.g. 16x16, got '" + c.shown + "'");
    }
}

TEST_F(Errors, InfoShowsTheFormatOfAPictureItRefuses)
{
    const std::string rgb = dir.path("rgb.bmp");
    writeBytes(rgb, directColourFile());
    const CliResult r = runCli({"info", rgb});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "format: BMP\nsize: 1 x 1\npixel format: 24-bit\n");
    EXPECT_EQ(r.err,
              "palcut-cli: " + rgb +
                  ": not an 8-bit picture (24-bit); only 8-bit (256-colour) BMP and palette PNG pictures can be cut" +
                  ConvertHint + "\n");
}

TEST_F(Errors, HelpDocumentsEveryCommandAndOption)
{
    const CliResult r = runCli({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    for (const char* word :
         {"info",   "cut",          "slice",     "--output", "--map",   "--keep-palette", "--first", "--depth",
          "--tile", "--offset",     "--spacing", "--unique", "--force", "--version",      "sprites", "--regions",
          "--data", "--background", "--min",     "--merge",  "--in",    "--trim"})
        EXPECT_NE(r.out.find(word), std::string::npos) << word;

    const CliResult cutHelp = runCli({"cut", "--help"});
    EXPECT_EQ(cutHelp.status, 0);
    EXPECT_NE(cutHelp.out.find("--first"), std::string::npos);
    EXPECT_EQ(cutHelp.out.find("--tile"), std::string::npos);
}

TEST_F(Errors, VersionNamesTheProgram)
{
    const CliResult r = runCli({"--version"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("palcut-cli ", 0), 0u) << r.out;
    EXPECT_EQ(r.err, "");
}

// A path that begins with '-' is shown behind "./" in every message and in
// what a command prints, so that pasted into a command line it is no option:
// the paths given, and those made from them.
TEST_F(Errors, APathBeginningWithADashIsShownBehindDotSlash)
{
    std::filesystem::copy_file(good, dir.path("-sheet.bmp"));
    CliOptions options;
    options.workingFolder = dir.root();
    const struct {
        std::vector<std::string> args;
        int status;
        std::string shown;  // a line of stdout or of stderr
    } cases[] = {
        {{"cut", "--output=-out.bmp", "--", "-sheet.bmp", "0", "0", "2", "2"}, 0, "written: ./-out.bmp, "},
        {{"cut", "--output=-out.bmp", "--", "-sheet.bmp", "0", "0", "2", "2"},
         1,
         "palcut-cli: ./-out.bmp already exists; use --force to replace it"},
        {{"info", "--", "-missing.bmp"}, 1, "palcut-cli: Cannot open file ./-missing.bmp: No such file or directory"},
        {{"palettes", "--tile", "2x2", "--colors", "4", "--", "-missing.bmp"},
         1,
         "palcut-cli: Cannot open file ./-missing.bmp: No such file or directory"},
        {{"slice", "--tile", "2x2", "--output=-tiles", "--data=-tiles.json", "--", "-sheet.bmp"},
         0,
         "written: 4 files to ./-tiles"},
        {{"slice", "--tile", "2x2", "--output=-tiles", "--", "-sheet.bmp"},
         1,
         "palcut-cli: ./-tiles/-sheet_0_0.bmp and 3 other files already exist; use --force to replace them"},
        {{"sprites", "--background", "9", "--output=-found", "--", "-sheet.bmp"},
         0,
         "written: 1 file to ./-found and the data file ./-found/-sheet.json"},
        {{"cut", "--regions=-none.json", "--output=-out", "--", "-sheet.bmp"},
         1,
         "palcut-cli: Cannot open file ./-none.json: No such file or directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front() + " " + c.args[1]);
        const CliResult r = runCli(c.args, options);
        EXPECT_EQ(r.status, c.status) << r.err;
        const std::string& text = c.status == 0 ? r.out : r.err;
        EXPECT_NE(text.find(c.shown), std::string::npos) << text;
        for (const std::string& shown : {r.out, r.err})
            for (std::size_t at = shown.find('-'); at != std::string::npos; at = shown.find('-', at + 1)) {
                const char before = at == 0 ? '\n' : shown[at - 1];
                EXPECT_TRUE((before != ' ' && before != '\n') || shown.compare(at, 2, "--") == 0) << shown;
            }
    }
}

}  // namespace
}  // namespace palcut::cli::test
