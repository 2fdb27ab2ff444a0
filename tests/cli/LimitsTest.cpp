// Inputs palcut-cli must not be tricked by, and limits that follow bytes: a
// tiny file claiming a huge picture, frames it could not read back, grids of
// too many tiles, non-regular inputs, and messages that say why.
#include "AddressSanitizer.h"
#include "Fixtures.h"
#include "RunCli.h"

#include "bmp/BmpFile.h"
#include "png/PngChunks.h"
#include "png/PngFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace palcut::cli::test {
namespace {

namespace fs = std::filesystem;

void put(std::vector<std::uint8_t>& bytes, std::uint32_t value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes.push_back(std::uint8_t(value >> (8 * i)));
}

// File and info headers claiming a picture, then `tableEntries` colours and
// `pixelBytes` zero bytes of pixels.
std::vector<std::uint8_t> claim(int width, int height, int bits, int tableEntries, std::size_t pixelBytes,
                                std::uint32_t offBits = 0)
{
    std::vector<std::uint8_t> b{'B', 'M'};
    put(b, 0, 4), put(b, 0, 4), put(b, offBits != 0 ? offBits : 54 + 4 * std::uint32_t(tableEntries), 4);
    put(b, 40, 4), put(b, std::uint32_t(width), 4), put(b, std::uint32_t(height), 4), put(b, 1, 2),
        put(b, std::uint32_t(bits), 2);
    put(b, 0, 4), put(b, 0, 4), put(b, 0, 4), put(b, 0, 4), put(b, 0, 4), put(b, 0, 4);
    for (int i = 0; i < tableEntries; ++i)
        put(b, std::uint32_t(i * 0x010203), 4);
    b.resize(b.size() + pixelBytes);
    return b;
}

TEST(Limits, TheByteCapCountsThePaddingOfNarrowRows)
{
    // 1,078 bytes claiming 1 x 2^28: 2^28 pixels, but 4-byte rows make 1 GiB.
    TempDir dir;
    const std::string tall = dir.path("tall.bmp");
    writeBytes(tall, claim(1, 1 << 28, 8, 256, 0));
    const CliResult r = runCli({"info", tall});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "palcut-cli: Bitmap image is not valid: " + tall +
                  ": too large: 1 x 268435456 pixels at 8 bits per pixel take 1073741824 bytes, more than "
                  "the limit of 268435456\n");

    const std::string wide = dir.path("wide.bmp");
    writeBytes(wide, claim(3, 67108866, 8, 256, 0));
    const CliResult w = runCli({"info", wide});
    EXPECT_EQ(w.status, 1);
    EXPECT_NE(w.err.find(": too large: 3 x 67108866 pixels at 8 bits per pixel take 268435464 bytes"),
              std::string::npos)
        << w.err;
}

// A PNG file's header claiming an RGB picture, with a few bytes of image data.
std::vector<std::uint8_t> pngClaim(std::uint32_t width, std::uint32_t height)
{
    std::vector<png::test::Chunk> chunks = png::test::chunksOf(png::encode(image::Bitmap::indexed(8, 4, 4)));
    std::vector<std::uint8_t>& header = png::test::chunkOf(chunks, "IHDR").data;
    header.clear();
    png::test::appendU32(header, width);
    png::test::appendU32(header, height);
    header.insert(header.end(), {8, 2, 0, 0, 0});
    std::erase_if(chunks, [](const png::test::Chunk& chunk) { return chunk.type == "PLTE"; });
    return png::test::fileOf(chunks);
}

TEST(Limits, APictureThatIsNotEightBitIsRefusedBeforeItsPixelsTakeMemory)
{
    if (AddressSanitizer)
        GTEST_SKIP() << "the address sanitizer cannot run under a limit on address space";
    // 8192 x 8192 at 24 bits would take 192 MiB; the process may have 64 MiB.
    TempDir dir;
    const std::string rgb = dir.path("rgb.bmp");
    writeBytes(rgb, claim(8192, 8192, 24, 0, 1000));
    const std::string rgbPng = dir.path("rgb.png");
    writeBytes(rgbPng, pngClaim(8192, 8192));
    CliOptions options;
    options.addressSpaceLimit = 64 << 20;
    const struct {
        std::string file;
        std::string layout;
    } cases[] = {{rgb, "24-bit"}, {rgbPng, "RGB, 8 bits per sample"}};
    for (const auto& c : cases) {
        for (const char* command : {"info", "cut"}) {
            SCOPED_TRACE(c.file + " " + command);
            std::vector<std::string> args{command, c.file};
            if (std::string(command) == "cut")
                args.insert(args.end(), {"0", "0", "1", "1", "-o", dir.path("out.bmp")});
            const CliResult r = runCli(args, options);
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.err,
                      "palcut-cli: " + c.file + ": not an 8-bit picture (" + c.layout +
                          "); only 8-bit (256-colour) BMP and palette PNG pictures can be cut" + ConvertHint + "\n");
        }
    }
}

// A picture whose pixels do not fit in the memory the process may have: the
// message names the picture as well as the system's reason.
TEST(Limits, RunningOutOfMemoryNamesThePicture)
{
    if (AddressSanitizer)
        GTEST_SKIP() << "the address sanitizer cannot run under a limit on address space";
    TempDir dir;
    const std::string big = dir.path("big.bmp");
    writeBytes(big, claim(12000, 12000, 8, 256, 1000));
    CliOptions options;
    options.addressSpaceLimit = 64 << 20;
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"info", big}, {"slice", big, "--tile", "4000x4000", "-o", dir.path("t")}}) {
        SCOPED_TRACE(args[0]);
        const CliResult r = runCli(args, options);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err.substr(r.err.find("palcut-cli: System")),
                  "palcut-cli: System Error.  Code: 12.: " + big + ": Cannot allocate memory\n");
    }
}

std::string repeated(const std::string& text, int times)
{
    std::string all;
    all.reserve(text.size() * std::size_t(times));
    for (int i = 0; i < times; ++i)
        all += text;
    return all;
}

std::string numbered(const std::string& before, const std::string& after, int count)
{
    std::string all;
    for (int i = 0; i < count; ++i)
        all += before + std::to_string(i) + after;
    return all;
}

const std::string OneFrame = "{\"frames\": {\"a\": {\"frame\": {\"x\": 0, \"y\": 0, \"w\": 1, \"h\": 1}}}, ";

// Data files whose regions, nesting or extras pass the limits, read under a
// memory limit far below what building them would take: the limits come
// first.
TEST(Limits, DataFilesStopAtTheirLimitsBeforeTheirMemory)
{
    if (AddressSanitizer)
        GTEST_SKIP() << "the address sanitizer cannot run under a limit on address space";
    TempDir dir;
    const std::string in =
        writePicture(dir.path("s.bmp"), makePicture(4, 4, distinctPalette(), [](int, int) { return std::uint8_t(1); }));
    std::string frames = "{\"frames\": {";
    for (int i = 0; i <= 1'000'000; ++i)
        frames += (i == 0 ? "\"r" : ",\"r") + std::to_string(i) + "\": {\"frame\": {\"x\": 0, \"y\": 0, \"w\": 1, \"h\": 1}}";
    frames += "}}";
    const struct {
        std::string name;
        std::string text;
        std::string message;
    } cases[] = {
        {"many.json", frames,
         "the data file holds 1000001 regions, more than the limit of 1000000; --max-tiles 1000001 allows them"},
        {"deep.json", std::string(32 << 20, '['),
         "not a data file of regions: line 1, column 65: nested more than 64 levels deep"},
        // A sprite set's extras: each element a few bytes, each kept costing a hundred or more.
        {"tags.json", OneFrame + "\"meta\": {\"frameTags\": [" + repeated("0,", 8'000'000) + "0]}}",
         "the data file holds more than 1000000 tags in \"meta\".\"frameTags\"; a larger --max-tiles may allow them"},
        {"animations.json", OneFrame + "\"animations\": {" + numbered("\"a", "\": 0,", 1'000'001) + "\"b\": 0}}",
         "the data file holds more than 1000000 animations; a larger --max-tiles may allow them"},
        {"names.json", OneFrame + "\"animations\": {\"walk\": [" + repeated("\"\",", 4'000'000) + "\"\"]}}",
         "the data file holds more than 1000000 frame names in \"animations\"; a larger --max-tiles may allow them"},
    };
    CliOptions options;
    options.addressSpaceLimit = 640 << 20;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(dir.path(c.name), std::vector<std::uint8_t>(c.text.begin(), c.text.end()));
        const CliResult r = runCli({"cut", in, "--regions", dir.path(c.name), "-o", dir.path("out")}, options);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "palcut-cli: " + dir.path(c.name) + ": " + c.message + "\n");
    }
    // Running out of memory while reading the data file names the data file.
    std::string numbers = "{\"frames\": [0";
    numbers.reserve(64 << 20);
    while (numbers.size() < (std::size_t(64) << 20))
        numbers += ",0";
    numbers += "]}";
    writeBytes(dir.path("numbers.json"), std::vector<std::uint8_t>(numbers.begin(), numbers.end()));
    options.addressSpaceLimit = 256 << 20;
    const CliResult r = runCli({"cut", in, "--regions", dir.path("numbers.json"), "-o", dir.path("out")}, options);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "palcut-cli: " + dir.path("numbers.json") + ": out of memory\n");
    EXPECT_FALSE(fs::exists(dir.path("out")));
    // And while reading a sprite set's extras, the limit raised past what memory holds.
    options.addressSpaceLimit = 640 << 20;
    const CliResult extras =
        runCli({"cut", in, "--regions", dir.path("tags.json"), "-o", dir.path("out"), "--max-tiles", "9000000"}, options);
    EXPECT_EQ(extras.status, 1);
    EXPECT_EQ(extras.err, "palcut-cli: " + dir.path("tags.json") + ": out of memory\n");
}

// Names in messages show a control character escaped once, NUL among them.
TEST(Limits, NamesOfADataFileAreEscapedOnceInMessages)
{
    TempDir dir;
    const std::string in =
        writePicture(dir.path("s.bmp"), makePicture(4, 4, distinctPalette(), [](int, int) { return std::uint8_t(1); }));
    const std::string rect = "{\"frame\": {\"x\": 0, \"y\": 0, \"w\": 1, \"h\": 1}}";
    const struct {
        std::string name;  // as the JSON text spells it
        std::string shown;
    } cases[] = {
        {"a\\u0000", "a\\u0000"},
        {"b\\u001b[2J", "b\\u001b[2J"},
        {"c\\u0085", "c\\u0085"},
        {"d\\\\e\\t", "d\\\\e\\t"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = "{\"frames\": {\"" + c.name + "\": " + rect + "}}";
        writeBytes(dir.path("r.json"), std::vector<std::uint8_t>(text.begin(), text.end()));
        const CliResult r = runCli({"cut", in, "--regions", dir.path("r.json"), "-o", dir.path("out")});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err,
                  "palcut-cli: " + dir.path("r.json") + ": the name \"" + c.shown + "\" holds a control character\n");
    }
    // The data file's own name is escaped as every file name is.
    const std::string odd = dir.path("r\n.json");
    const std::string text = "{\"frames\": {\"a\\u0000\": " + rect + "}}";
    writeBytes(odd, std::vector<std::uint8_t>(text.begin(), text.end()));
    const CliResult r = runCli({"cut", in, "--regions", odd, "-o", dir.path("out")});
    EXPECT_EQ(r.err, "palcut-cli: " + dir.path("r\\n.json") + ": the name \"a\\u0000\" holds a control character\n");
}

TEST(Limits, CutRefusesFramesItCouldNotReadBackBeforeAnyWork)
{
    TempDir dir;
    const std::string in =
        writePicture(dir.path("s.bmp"), makePicture(4, 4, distinctPalette(), [](int, int) { return std::uint8_t(1); }));
    struct Case {
        std::vector<std::string> frame;
        std::vector<std::string> options;
        std::string reason;
    };
    const Case cases[] = {
        {{"65536", "65536"},
         {"--keep-palette"},
         "65536 x 65536 is 4294967296 pixels, more than the limit of 268435456"},
        {{"20000", "20000"}, {}, "20000 x 20000 is 400000000 pixels, more than the limit of 268435456"},
        {{"1", "100000000"},
         {},
         "1 x 100000000 pixels at 1 bits per pixel take 400000000 bytes, more than the limit of 268435456"},
        // Only the colour count decides 8 bits: one colour, so 8 bits per pixel.
        {{"16385", "16383"},
         {},
         "16385 x 16383 pixels at 8 bits per pixel take 268484604 bytes, more than the limit of 268435456"},
    };
    CliOptions options;
    options.fileSizeLimit = 10 << 20;  // should the refusal fail, a huge file is not written
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        std::vector<std::string> args{"cut", in, "0", "0", c.frame[0], c.frame[1], "-o", dir.path("out.bmp")};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const CliResult r = runCli(args, options);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err,
                  "palcut-cli: cannot write the frame: too large: " + c.reason +
                      " (palcut could not read the file back)\n");
        EXPECT_FALSE(fs::exists(dir.path("out.bmp")));
    }
}

TEST(Limits, SliceRefusesMoreTilesThanTheBoundUnlessRaised)
{
    TempDir dir;
    // 1,078 bytes claiming 16384 x 16384: 1 x 1 tiles would be 268 million files.
    const std::string huge = dir.path("huge.bmp");
    writeBytes(huge, claim(16384, 16384, 8, 256, 0));
    const CliResult r = runCli({"slice", huge, "--tile", "1x1", "-o", dir.path("t")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "palcut-cli: warning: " + huge +
                  ": the pixel data ends early: 16384 of 16384 rows are missing and read as index 0\n"
                  "palcut-cli: the area holds 268435456 tiles, more than the limit of 1000000; "
                  "--max-tiles 268435456 allows them\n");
    EXPECT_FALSE(fs::exists(dir.path("t")));

    const std::string small = writePicture(
        dir.path("small.bmp"), makePicture(4, 4, distinctPalette(), [](int, int) { return std::uint8_t(1); }));
    const CliResult bounded = runCli({"slice", small, "--tile", "1x1", "--max-tiles", "15", "-o", dir.path("t")});
    EXPECT_EQ(bounded.status, 1);
    EXPECT_EQ(bounded.err,
              "palcut-cli: the area holds 16 tiles, more than the limit of 15; --max-tiles 16 allows them\n");
    const CliResult raised = runCli({"slice", small, "--tile", "1x1", "--max-tiles", "16", "-o", dir.path("t")});
    EXPECT_EQ(raised.status, 0) << raised.err;
    EXPECT_EQ(listFolder(dir.path("t")).size(), 16u);
}

// The same hint as slice's: a data file of more regions than allowed names
// the --max-tiles that lets it through.
TEST(Limits, CutRegionsOverTheBoundSaysWhichMaxTilesAllowsThem)
{
    TempDir dir;
    const std::string in = writePicture(
        dir.path("small.bmp"), makePicture(4, 4, distinctPalette(), [](int x, int) { return std::uint8_t(x); }));
    const std::string regions = "{\"frames\": {\"a\": {\"frame\": {\"x\": 0, \"y\": 0, \"w\": 1, \"h\": 1}},"
                                " \"b\": {\"frame\": {\"x\": 1, \"y\": 0, \"w\": 1, \"h\": 1}},"
                                " \"c\": {\"frame\": {\"x\": 2, \"y\": 0, \"w\": 2, \"h\": 1}}}}";
    const std::string data = dir.path("r.json");
    writeBytes(data, std::vector<std::uint8_t>(regions.begin(), regions.end()));
    const CliResult bounded = runCli({"cut", in, "--regions", data, "-o", dir.path("out"), "--max-tiles", "2"});
    EXPECT_EQ(bounded.status, 1);
    EXPECT_EQ(bounded.err,
              "palcut-cli: " + data +
                  ": the data file holds 3 regions, more than the limit of 2; --max-tiles 3 allows them\n");
    EXPECT_FALSE(fs::exists(dir.path("out")));
    // "a" holds the top-left pixel's colour alone.
    const CliResult raised =
        runCli({"cut", in, "--regions", data, "-o", dir.path("out"), "--max-tiles", "3", "--allow-empty"});
    EXPECT_EQ(raised.status, 0) << raised.err;
    EXPECT_EQ(listFolder(dir.path("out")), (std::vector<std::string>{"a.bmp", "b.bmp", "c.bmp", "small.json"}));
}

// 4,194,304 one-pixel sprites in a 4096 x 4096 PNG, and as many specks with
// five squares under them: more sprites than allowed are refused as soon as
// that is certain, and specks below the minimum size never count, in a
// process that may have 160 MiB (the picture takes 16).
TEST(Limits, SpritesPastTheLimitAreRefusedBeforeTheyTakeMemory)
{
    if (AddressSanitizer)
        GTEST_SKIP() << "the address sanitizer cannot run under a limit on address space";
    TempDir dir;
    constexpr int Side = 4096;
    const std::string dots =
        writePngPicture(dir.path("dots.png"), makePicture(Side, Side, distinctPalette(), [](int x, int y) {
                            return std::uint8_t(x % 2 == 1 && y % 2 == 1 ? 1 : 0);
                        }));
    const std::string specks =
        writePngPicture(dir.path("specks.png"), makePicture(Side, Side, distinctPalette(), [](int x, int y) {
                            if (y >= Side - 16)
                                return std::uint8_t(y < Side - 8 && x % 64 < 8 && x < 5 * 64 ? 2 : 0);
                            return std::uint8_t(x % 2 == 1 && y % 2 == 1 && y < Side - 32 ? 1 : 0);
                        }));
    CliOptions options;
    options.addressSpaceLimit = 160 << 20;
    for (const char* limit : {"1000000", "10"}) {
        SCOPED_TRACE(limit);
        const CliResult r = runCli({"sprites", dots, "--max-tiles", limit}, options);
        EXPECT_EQ(r.status, 1);
        const std::string refusal =
            " sprites, more than the limit of " + std::string(limit) + "; a larger --max-tiles may allow them\n";
        EXPECT_TRUE(r.err.starts_with("palcut-cli: at least ") && r.err.ends_with(refusal)) << r.err;
        EXPECT_EQ(r.out, "");
    }
    const CliResult squares = runCli({"sprites", specks, "--min", "2x2", "--max-tiles", "10"}, options);
    EXPECT_EQ(squares.status, 0) << squares.err;
    std::size_t frames = 0;
    for (std::size_t at = squares.out.find("\"frame\":"); at != std::string::npos;
         at = squares.out.find("\"frame\":", at + 1))
        ++frames;
    EXPECT_EQ(frames, 5u) << squares.out;
}

TEST(Limits, SliceRemovesTheFoldersItMadeWhenItFails)
{
    TempDir dir;
    // The first tile has two colours (142 bytes at 1 bit), the second many
    // (1478 bytes at 8 bits), more than the file size limit allows.
    const std::string in = writePicture(dir.path("s.bmp"), makePicture(40, 20, distinctPalette(), [](int x, int y) {
                                            return std::uint8_t(x < 20 ? x % 2 : x * 7 + y * 13);
                                        }));
    CliOptions options;
    options.fileSizeLimit = 1200;
    const CliResult r = runCli({"slice", in, "--tile", "20x20", "-o", dir.path("a/b/c")}, options);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "palcut-cli: Stream write error: " + dir.path("a/b/c/s_0_1.bmp") + ": File too large\n");
    EXPECT_EQ(listFolder(dir.root()), std::vector<std::string>{"s.bmp"});
}

TEST(Limits, InputThatIsNotARegularFileIsRefusedWithoutWaiting)
{
    TempDir dir;
    const std::string fifo = dir.path("pipe.bmp");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    for (const char* command : {"info", "cut", "slice"}) {
        SCOPED_TRACE(command);
        std::vector<std::string> args{command, fifo};
        if (std::string(command) == "cut")
            args.insert(args.end(), {"0", "0", "1", "1", "-o", dir.path("out.bmp")});
        if (std::string(command) == "slice")
            args.insert(args.end(), {"--tile", "1x1", "-o", dir.path("t")});
        const CliResult r = runCli(args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "palcut-cli: Cannot open file " + fifo + ": it is a FIFO\n");
    }
}

TEST(Limits, AFailedWriteToStandardOutputIsAFailure)
{
    TempDir dir;
    const std::string in = writePicture(
        dir.path("s.bmp"), makePicture(4, 4, distinctPalette(), [](int x, int) { return std::uint8_t(x); }));
    CliOptions toFull;
    toFull.stdoutPath = "/dev/full";
    const std::vector<std::vector<std::string>> commands{
        {"info", in},
        {"cut", in, "0", "0", "4", "4", "-o", dir.path("out.bmp"), "--map"},
        {"--help"},
        {"--version"},
    };
    for (const auto& args : commands) {
        SCOPED_TRACE(args[0]);
        const CliResult r = runCli(args, toFull);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err.rfind("palcut-cli: cannot write to standard output", 0), 0u) << r.err;
    }
}

TEST(Limits, MessagesSayWhy)
{
    TempDir dir;
    const std::string in = writePicture(
        dir.path("s.bmp"), makePicture(40, 40, distinctPalette(), [](int x, int) { return std::uint8_t(x); }));
    // A file cut short, with a pixel offset past its end, still loads.
    std::vector<std::uint8_t> damaged =
        bmp::encode(makePicture(4, 6, distinctPalette(), [](int, int) { return std::uint8_t(2); }));
    damaged.resize(damaged.size() - 4 * 4 - 1);
    damaged[10] = 0xFF;
    const std::string short_ = dir.path("short.bmp");
    writeBytes(short_, damaged);
    const CliResult warned = runCli({"info", short_});
    EXPECT_EQ(warned.status, 0);
    EXPECT_EQ(warned.err,
              "palcut-cli: warning: " + short_ + ": the pixel data offset " + std::to_string(0x4FF) +
                  " lies past the end of the file (1085 bytes); the pixels were read from right after "
                  "the colour table\n"
                  "palcut-cli: warning: " +
                  short_ + ": the pixel data ends early: 5 of 6 rows are missing and read as index 0\n");

    CliOptions small;
    small.fileSizeLimit = 2000;
    const std::string out = dir.path("out.bmp");
    const CliResult full = runCli({"cut", in, "0", "0", "40", "40", "-o", out}, small);
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.err, "palcut-cli: Stream write error: " + out + ": File too large\n");
    EXPECT_EQ(listFolder(dir.root()), (std::vector<std::string>{"s.bmp", "short.bmp"}));

    // A file whose size the system gives as 0 though reading it fails.
    const CliResult unreadable = runCli({"info", "/proc/self/mem"});
    EXPECT_EQ(unreadable.status, 1);
    EXPECT_EQ(unreadable.err, "palcut-cli: Stream read error: /proc/self/mem: Input/output error\n");
}

}  // namespace
}  // namespace palcut::cli::test
