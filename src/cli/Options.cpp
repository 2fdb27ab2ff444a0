#include "Options.h"

#include "base/Version.h"

#include "Printable.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <iostream>
#include <limits>
#include <optional>
#include <string_view>
#include <utility>

namespace palcut::cli {

namespace {

constexpr const char* ProgramName = "palcut-cli";

// Frame coordinates and sizes are kept well inside int so that edges computed
// from them cannot overflow.
constexpr int CoordinateLimit = 1 << 30;

// A whole number; out of range is told apart from no number at all.
std::optional<long long> parseNumber(std::string_view text, bool& outOfRange)
{
    long long value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ptr != end || (ec != std::errc{} && ec != std::errc::result_out_of_range))
        return std::nullopt;
    outOfRange = outOfRange || ec == std::errc::result_out_of_range;
    return value;
}

// "AxB" (or "A,B"): two integers of at least `minimum`, split at the first `separator`.
std::pair<int, int> parsePair(const std::string& option, const std::string& text, std::string_view separators,
                              int minimum, const char* form)
{
    const auto split = text.find_first_of(separators);
    bool outOfRange = false;
    std::optional<long long> a;
    std::optional<long long> b;
    if (split != std::string::npos) {
        a = parseNumber(std::string_view(text).substr(0, split), outOfRange);
        b = parseNumber(std::string_view(text).substr(split + 1), outOfRange);
    }
    if (!a || !b)
        throw CLI::ValidationError(option, "expected " + std::string(form) + ", got '" + text + "'");
    if (outOfRange || *a < minimum || *b < minimum || *a > CoordinateLimit || *b > CoordinateLimit)
        throw CLI::ValidationError(option,
                                   "values must lie between " + std::to_string(minimum) + " and " +
                                       std::to_string(CoordinateLimit) + ", got '" + text + "'");
    return {int(*a), int(*b)};
}

// "X,Y,W,H": a rectangle at a position of at least 0, at least 1 x 1.
core::Rect parseRect(const std::string& option, const std::string& text)
{
    long long values[4] = {};
    bool outOfRange = false;
    std::size_t begin = 0;
    for (int i = 0; i < 4; ++i) {
        const std::size_t comma = i < 3 ? text.find(',', begin) : text.size();
        const std::optional<long long> value = comma == std::string::npos
            ? std::nullopt
            : parseNumber(std::string_view(text).substr(begin, comma - begin), outOfRange);
        if (!value)
            throw CLI::ValidationError(option, "expected X,Y,W,H, e.g. 0,0,64,32, got '" + text + "'");
        const int minimum = i < 2 ? 0 : 1;
        outOfRange = outOfRange || *value < minimum || *value > CoordinateLimit;
        values[i] = *value;
        begin = comma + 1;
    }
    if (outOfRange)
        throw CLI::ValidationError(option,
                                   "X and Y must lie between 0 and " + std::to_string(CoordinateLimit) +
                                       ", W and H between 1 and " + std::to_string(CoordinateLimit) + ", got '" + text +
                                       "'");
    return {int(values[0]), int(values[1]), int(values[2]), int(values[3])};
}

// CLI11's Range check and message, without the description Range writes
// through a string stream as it is made: a short run then formats no number
// through a stream before its work.
CLI::Validator inRange(int low, int high)
{
    return CLI::Validator(
        [low, high](std::string& input) {
            int value = 0;
            if (!CLI::detail::lexical_cast(input, value) || value < low || value > high)
                return "Value " + input + " not in range " + std::to_string(low) + " to " + std::to_string(high);
            return std::string();
        },
        "");
}

void addOutputChoice(CLI::App& command, core::OutputChoice& choice)
{
    auto* first =
        command.add_option("--first", choice.first,
                           "Put the colour of this source palette index (0-255), e.g. the transparent colour, at "
                           "entry 0 of the written palette and the other used entries after it in ascending order. "
                           "An index stands for the lowest entry of its colour and transparency, so no colour is "
                           "written twice. When the region does not use that colour it is written all the same: the "
                           "palette grows by one and, without --depth, the depth follows the count (1, 4 or 8 bits "
                           "per pixel).");
    first->type_name("INDEX")->check(inRange(0, 255));
    auto* depth =
        command.add_option("--depth", choice.depth,
                           "Write at 1, 4 or 8 bits per pixel instead of the depth chosen from the colour count; "
                           "an error when the colours do not fit. A PNG file takes the smallest depth (1, 2, 4 or "
                           "8) that holds the highest index it uses, whatever the depth.");
    depth->type_name("BITS")->check(CLI::IsMember({1, 4, 8}).description(""));
    command
        .add_flag("--keep-palette", choice.keepPalette,
                  "Write at 8 bits per pixel with the source's whole palette and its pixel "
                  "indices unchanged, instead of a compact palette.")
        ->excludes(first)
        ->excludes(depth);
}

void addFormat(CLI::App& command, std::optional<core::PictureFormat>& format, const std::string& what)
{
    command
        .add_option_function<std::string>(
            "--format",
            [&format](const std::string& text) {
                format = text == "png" ? core::PictureFormat::Png : core::PictureFormat::Bmp;
            },
            what)
        ->check(CLI::IsMember({"bmp", "png"}).description(""))
        ->type_name("bmp|png");
}

CLI::Option* addMaxTiles(CLI::App& command, long long& maxTiles, const std::string& what)
{
    return command
        .add_option_function<std::string>(
            "--max-tiles",
            [&maxTiles](const std::string& text) {
                // Parsed here: CLI11 lets a number past long long's range through.
                bool outOfRange = false;
                const std::optional<long long> n = parseNumber(text, outOfRange);
                if (!n || outOfRange || *n < 1)
                    throw CLI::ValidationError("--max-tiles",
                                               "expected a whole number from 1 to " +
                                                   std::to_string(std::numeric_limits<long long>::max()) + ", got '" +
                                                   text + "'");
                maxTiles = *n;
            },
            what + " (default " + std::to_string(core::DefaultMaxTiles) + ").")
        ->type_name("N");
}

CLI::Option* addDataFile(CLI::App& command, std::string& dataFile, const std::string& what)
{
    return command.add_option("--data", dataFile, what)->type_name("FILE");
}

// A whole number given as text; past long long it is as much out of range as
// any large number, which the command refuses as bad input.
std::optional<long long> clampedNumber(const std::string& option, const std::string& text);
int clampedToInt(long long n);

// The options of a sprite set; `palettes` the --palette choices the command takes.
void addSetOptions(CLI::App& command, SetArgs& set, const std::vector<std::string>& palettes, const std::string& with)
{
    std::string choices;
    for (const std::string& p : palettes)
        choices += (choices.empty() ? "" : "|") + p;
    command
        .add_option_function<std::string>(
            "--palette",
            [&set](const std::string& text) {
                set.palette = text == "all"         ? core::SetPalette::All
                    : text == "animation" ? core::SetPalette::Animation
                                          : core::SetPalette::File;
            },
            with + "file: each file its own palette (as cut writes a frame); animation: every frame of an "
                   "animation (regions named NAME/N or NAME_N) the animation's palette, the union of its colours "
                   "in sheet order, so that an index is the same colour in every frame; all: one palette for "
                   "every region.")
        ->check(CLI::IsMember(palettes).description(""))
        ->type_name(choices);
    command
        .add_option_function<std::string>(
            "--colors", [&set](const std::string& text) { set.colors = clampedToInt(*clampedNumber("--colors", text)); },
            with + "plan the palettes' sets into the fewest sub-palettes of K colours (2-256), each frame's "
                   "\"palcut\" object naming its sub-palette.")
        ->type_name("K");
    command.add_option("--pivot", set.pivot,
                       with + "the pivot of regions without their own \"anchor\", as fractions of the region "
                              "(0.5,1 is the bottom centre), written as each frame's \"anchor\".")
        ->type_name("X,Y");
    command.add_flag("--cells", set.cells,
                     with + "write each animation's frames in one cell size, aligned on their pivots (the "
                            "bottom centre when none is given): \"sourceSize\" the cell, \"spriteSourceSize\" "
                            "the frame's place in it, \"trimmed\": true.");
    command.add_flag("--allow-empty", set.allowEmpty,
                     with + "write a region that holds only background too, instead of refusing the data file.");
}

void addInfo(CLI::App& app, InfoArgs& args)
{
    auto* info = app.add_subcommand("info",
                                    "Show a picture's file format (BMP or PNG), size and pixel format, how many "
                                    "palette entries the whole picture uses and the bit depth they need.");
    info->add_option("IN", args.input, "The BMP or PNG picture, told apart by its content.")
        ->required()
        ->type_name("FILE");
}

void addCut(CLI::App& app, CutArgs& args)
{
    auto* cut = app.add_subcommand("cut",
                                   "Cut the W x H frame at picture position (X, Y) and write it with a compact palette "
                                   "of the colours it uses, exactly as the window's \"Save Image\" does for that "
                                   "frame. Parts of the frame outside the picture are written in white where the "
                                   "palette holds white, otherwise in the palette's colour nearest to white; a note on "
                                   "stderr says how many pixels and which colour. Prints the colour count and the bit "
                                   "depth they need. With --regions, cut every region of a data file instead, each "
                                   "written as DIR/NAME like a frame, and write their data file.");
    cut->add_option("IN", args.input, "The 8-bit BMP or palette PNG picture, told apart by its content.")
        ->required()
        ->type_name("FILE");
    cut->add_option("X", args.frame.left, "Left edge of the frame in picture pixels.")
        ->check(inRange(-CoordinateLimit, CoordinateLimit));
    cut->add_option("Y", args.frame.top, "Top edge of the frame in picture pixels.")
        ->check(inRange(-CoordinateLimit, CoordinateLimit));
    cut->add_option("W", args.frame.width, "Width of the frame, at least 1.")->check(inRange(1, CoordinateLimit));
    cut->add_option("H", args.frame.height, "Height of the frame, at least 1.")->check(inRange(1, CoordinateLimit));
    cut->add_option("-o,--output", args.output,
                    "The file to write: a palette PNG file when its name ends in .png (in any case), "
                    "a BMP file otherwise. With --regions, the folder to write into; it is created when missing.")
        ->required()
        ->type_name("OUT");
    addOutputChoice(*cut, args.choice);
    auto* map = cut->add_flag("--map", args.map,
                              "Also print, for each entry of the written palette, its index in the source "
                              "palette and its new index.");
    map->excludes("--keep-palette");
    auto* regions = cut->add_option("--regions", args.regions,
                                    "Cut every region of this data file (JSON: frames as an object of names or "
                                    "an array with \"filename\", or a pixel editor's meta.slices) instead of X Y W "
                                    "H. A name without .bmp or .png gets the --format's extension; a '/' in a name "
                                    "makes a subfolder inside DIR.")
                        ->type_name("FILE.json")
                        ->excludes(map);
    addFormat(*cut, args.format,
              "With --regions: the format of regions whose name has no extension (default: the "
              "picture's own).");
    addDataFile(*cut, args.dataFile,
                "With --regions: write the regions' data file here instead of as DIR/NAME.json (NAME the "
                "picture's file name without its extension).");
    addMaxTiles(*cut, args.maxTiles, "With --regions: refuse a data file of more than N regions before any work");
    addSetOptions(*cut, args.set, {"file", "animation", "all"}, "With --regions: ");
    cut->add_flag("--force", args.force,
                  "Replace OUT (with --regions: files in DIR and the data file, and remove the files that the "
                  "data file replaced listed and the new one does not) when it exists.");
    // Either a frame or a data file of regions.
    cut->callback([cut, regions] {
        const std::size_t frameParts = cut->get_option("X")->count() + cut->get_option("Y")->count() +
            cut->get_option("W")->count() + cut->get_option("H")->count();
        if (regions->count() > 0 && frameParts > 0)
            throw CLI::ValidationError("X Y W H", "a frame and --regions exclude each other");
        if (regions->count() == 0 && frameParts < 4)
            throw CLI::RequiredError("X Y W H (or --regions)");
        if (regions->count() == 0)
            for (const char* option :
                 {"--format", "--data", "--max-tiles", "--palette", "--colors", "--pivot", "--cells", "--allow-empty"})
                if (cut->get_option(option)->count() > 0)
                    throw CLI::ValidationError(option, "goes with --regions only");
    });
}

void addSlice(CLI::App& app, SliceArgs& args)
{
    auto* slice = app.add_subcommand("slice",
                                     "Cut every whole tile of a grid out of the picture, each written like 'cut' "
                                     "writes it, as DIR/NAME_ROW_COL.bmp (or .png): NAME is the picture's file name "
                                     "without its extension, ROW and COL count from 0 and are zero-padded to one "
                                     "common width. Tiles that would reach past the picture's right or bottom edge "
                                     "are left out.");
    slice->add_option("IN", args.input, "The 8-bit BMP or palette PNG picture, told apart by its content.")
        ->required()
        ->type_name("FILE");
    slice
        ->add_option_function<std::string>(
            "--tile",
            [&args](const std::string& text) {
                std::tie(args.tileWidth, args.tileHeight) = parsePair("--tile", text, "xX", 1, "WxH, e.g. 16x16");
            },
            "Size of one tile.")
        ->required()
        ->type_name("WxH");
    slice
        ->add_option_function<std::string>(
            "--offset",
            [&args](const std::string& text) {
                std::tie(args.offset.x, args.offset.y) = parsePair("--offset", text, ",", 0, "X,Y, e.g. 8,8");
            },
            "Picture position of the first tile's top-left corner (default 0,0).")
        ->type_name("X,Y");
    slice
        ->add_option_function<std::string>(
            "--spacing",
            [&args](const std::string& text) {
                std::tie(args.spacing.x, args.spacing.y) = parsePair("--spacing", text, ",", 0, "X,Y, e.g. 1,1");
            },
            "Pixels between neighbouring tiles across and down (default 0,0).")
        ->type_name("X,Y");
    slice->add_flag("--unique", args.unique,
                    "Skip a tile whose pixels and colours equal an earlier tile's, and print how "
                    "many were skipped. With --tiled, the tileset also stores a tile that is an earlier one "
                    "mirrored or turned only once, and the map draws it flipped.");
    auto* output = slice
                       ->add_option("-o,--output", args.directory,
                                    "The folder to write the tiles into; it is created when missing.")
                       ->type_name("DIR");
    auto* tiled =
        slice
            ->add_option("--tiled", args.tiled,
                         "Also write the tiles for the Tiled map editor: a tileset PREFIX.tsj of the tiles in one "
                         "palette PNG PREFIX.png, and the picture as a map PREFIX.tmj of them, all three in "
                         "PREFIX's folder (inside DIR when -o is given too); without -o, only these.")
            ->type_name("PREFIX");
    addOutputChoice(*slice, args.choice);
    addFormat(*slice, args.format,
              "Write the tiles as BMP (.bmp) or palette PNG (.png) files (default: the picture's own format).");
    slice->add_flag("--force", args.force,
                    "Replace tile files that already exist in DIR (regular files only; a symbolic link "
                    "there is refused). The old files are removed only once every tile is written and on "
                    "disk; a run that fails or is interrupted puts each one back.");
    addMaxTiles(*slice, args.maxTiles, "Refuse a grid of more than N tiles before any work");
    addDataFile(*slice, args.dataFile,
                "Also write the tiles' data file (JSON, one frame for each tile written, with its place in the "
                "picture); with --unique, a frame for every tile of the grid, a repeat naming in its \"palcut\" "
                "object the file of the tile it repeats.");
    // The tiles' folder, or the Tiled files, or both.
    slice->callback([slice, output, tiled] {
        if (output->count() == 0 && tiled->count() == 0)
            throw CLI::RequiredError("-o,--output (or --tiled)");
        if (output->count() == 0)
            for (const char* option : {"--format", "--data"})
                if (slice->get_option(option)->count() > 0)
                    throw CLI::ValidationError(option, "goes with -o only");
    });
}

void addSprites(CLI::App& app, SpritesArgs& args)
{
    auto* sprites = app.add_subcommand(
        "sprites",
        "Find the sprites of a sheet: pixels that are not background and touch at an edge or a corner make one "
        "sprite, whose box is merged with boxes that overlap it. Regions are named NAME_N in reading order (rows from "
        "the top, left to right in each), NAME the picture's file name without its extension. Prints the regions' "
        "data file (JSON, as texture packers write it) on stdout, or with -o writes every region, as 'cut' writes a "
        "frame, and the data file into DIR.");
    sprites->add_option("IN", args.input, "The 8-bit BMP or palette PNG picture, told apart by its content.")
        ->required()
        ->type_name("FILE");
    sprites
        ->add_option_function<std::string>(
            "--background",
            [&args](const std::string& text) {
                // Out of range is the command's to refuse, as bad input rather than bad usage.
                bool outOfRange = false;
                const std::optional<long long> n = parseNumber(text, outOfRange);
                if (!n)
                    throw CLI::ValidationError("--background", "expected a palette index, got '" + text + "'");
                args.background = outOfRange ? std::numeric_limits<long long>::max() : *n;
            },
            "The palette index (0-255) of the background: every entry of its colour and transparency is background, "
            "and when it is fully transparent every fully transparent entry too (default: --first when given, "
            "otherwise the index of the top-left pixel).")
        ->type_name("INDEX");
    sprites
        ->add_option_function<std::string>(
            "--min",
            [&args](const std::string& text) {
                std::tie(args.minWidth, args.minHeight) = parsePair("--min", text, "xX", 1, "WxH, e.g. 2x2");
            },
            "Leave out sprites narrower than W or lower than H (default 1x1).")
        ->type_name("WxH");
    sprites
        ->add_option("--merge", args.merge,
                     "Merge sprites whose boxes come within N pixels of each other (default 0: boxes that share "
                     "a pixel).")
        ->type_name("N")
        ->check(inRange(0, CoordinateLimit));
    sprites
        ->add_option_function<std::string>(
            "--in", [&args](const std::string& text) { args.area = parseRect("--in", text); },
            "Look only inside this rectangle of the picture.")
        ->type_name("X,Y,W,H");
    sprites->add_flag("--trim", args.trim, "Shrink each region to the box of its pixels that are not background.");
    ExportArgs& out = args.exportArgs;
    sprites
        ->add_option("-o,--output", out.directory,
                     "Write every region into this folder, created when missing, and the data file as "
                     "DIR/NAME.json.")
        ->type_name("DIR");
    addOutputChoice(*sprites, out.choice);
    addFormat(*sprites, out.format,
              "Write the regions as BMP or palette PNG files (default: the picture's own format).");
    addDataFile(*sprites, out.dataFile, "With -o: write the data file here instead of as DIR/NAME.json.")
        ->needs("--output");
    sprites->add_flag("--force", out.force, "Replace files in DIR and the data file when they exist.");
    addMaxTiles(*sprites, out.maxTiles, "Refuse to find more than N sprites");
    sprites
        ->add_option("--update", args.update,
                     "Match the sprites found to the regions of this data file, by overlap and content, and write "
                     "it again in place: regions keep their names, durations, pivots and every other field, a "
                     "region whose sprite moved follows it, a new sprite gets a new name, and regions left on "
                     "background are named on stderr and kept as they were.")
        ->type_name("FILE.json")
        ->excludes("--output");
}

void addPack(CLI::App& app, PackArgs& args)
{
    auto* pack = app.add_subcommand(
        "pack",
        "Pack the regions of a data file, each trimmed to its pixels that are not background, into one palette "
        "picture (an atlas) with one palette for them all, identical sprites stored once, and write its data "
        "file: each frame's rectangle in the atlas, its place in its region (or cell), meta.image naming the "
        "atlas.");
    pack->add_option("IN", args.input, "The 8-bit BMP or palette PNG picture, told apart by its content.")
        ->required()
        ->type_name("FILE");
    pack->add_option("--regions", args.regions, "The data file of the regions to pack (as 'cut --regions' reads it).")
        ->required()
        ->type_name("FILE.json");
    pack->add_option("-o,--output", args.output,
                     "The atlas to write: a palette PNG file when its name ends in .png, a BMP file otherwise.")
        ->required()
        ->type_name("ATLAS");
    addDataFile(*pack, args.dataFile, "Write the atlas's data file here instead of beside the atlas, with its "
                                      "base name (atlas.png: atlas.json).");
    pack->add_option("--max-size", args.maxSize,
                     "The largest width and height of the atlas (default 2048); regions that do not fit in it "
                     "are refused with the size they need.")
        ->type_name("N")
        ->check(inRange(1, 1 << 16));
    pack->add_option("--padding", args.padding, "Pixels of background between the sprites (default 0).")
        ->type_name("N")
        ->check(inRange(0, 1024));
    pack->add_option("--first", args.choice.first,
                     "Put the colour of this palette index (0-255) at entry 0 of the atlas's palette (default: the "
                     "background's, whose colour fills the atlas between the sprites).")
        ->type_name("INDEX")
        ->check(inRange(0, 255));
    addSetOptions(*pack, args.set, {"animation", "all"}, "");
    addMaxTiles(*pack, args.maxTiles, "Refuse a data file of more than N regions before any work");
    pack->add_flag("--force", args.force, "Replace the atlas and its data file when they exist.");
}

std::optional<long long> clampedNumber(const std::string& option, const std::string& text)
{
    bool outOfRange = false;
    const std::optional<long long> n = parseNumber(text, outOfRange);
    if (!n)
        throw CLI::ValidationError(option, "expected a whole number, got '" + text + "'");
    if (outOfRange)
        return text.front() == '-' ? std::numeric_limits<long long>::min() : std::numeric_limits<long long>::max();
    return n;
}

int clampedToInt(long long n)
{
    return int(std::clamp<long long>(n, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

void addPalettes(CLI::App& app, PalettesArgs& args)
{
    auto* palettes = app.add_subcommand(
        "palettes",
        "Plan sub-palettes of at most K colours that agree across a set of pieces (the tiles of a grid, or the "
        "regions of a data file): each piece takes all its colours from one of them. Prints the plan as JSON: the "
        "sub-palettes as sheet indices entry by entry and as colours, each piece's sub-palette, whether their count "
        "is proven the fewest, and the best lower bound found; on stderr, the count.");
    palettes->add_option("IN", args.input, "The 8-bit BMP or palette PNG picture, told apart by its content.")
        ->required()
        ->type_name("FILE");
    auto* tile = palettes
                     ->add_option_function<std::string>(
                         "--tile",
                         [&args](const std::string& text) {
                             std::tie(args.tileWidth, args.tileHeight) =
                                 parsePair("--tile", text, "xX", 1, "WxH, e.g. 8x8");
                         },
                         "The pieces are the whole tiles of this size, as 'slice' cuts them.")
                     ->type_name("WxH");
    palettes
        ->add_option_function<std::string>(
            "--offset",
            [&args](const std::string& text) {
                std::tie(args.offset.x, args.offset.y) = parsePair("--offset", text, ",", 0, "X,Y, e.g. 8,8");
            },
            "With --tile: picture position of the first tile's top-left corner (default 0,0).")
        ->type_name("X,Y")
        ->needs(tile);
    palettes
        ->add_option_function<std::string>(
            "--spacing",
            [&args](const std::string& text) {
                std::tie(args.spacing.x, args.spacing.y) = parsePair("--spacing", text, ",", 0, "X,Y, e.g. 1,1");
            },
            "With --tile: pixels between neighbouring tiles across and down (default 0,0).")
        ->type_name("X,Y")
        ->needs(tile);
    auto* regions = palettes
                        ->add_option("--regions", args.regions,
                                     "The pieces are the regions of this data file (as 'cut --regions' reads it).")
                        ->type_name("FILE.json")
                        ->excludes(tile);
    core::PlanRequest& request = args.request;
    palettes
        ->add_option_function<std::string>(
            "--colors",
            [&request](const std::string& text) { request.colors = clampedToInt(*clampedNumber("--colors", text)); },
            "K, the colours of a sub-palette (2-256), the colour kept first included.")
        ->required()
        ->type_name("K");
    palettes
        ->add_option_function<std::string>(
            "--max-palettes",
            [&request](const std::string& text) {
                request.maxPalettes = clampedToInt(*clampedNumber("--max-palettes", text));
            },
            "Refuse the plan when it needs more than N sub-palettes, naming the pieces that need them.")
        ->type_name("N");
    palettes
        ->add_option("--first", request.first,
                     "Keep the colour of this palette index (0-255), e.g. the transparent one, at entry 0 of every "
                     "sub-palette; it counts towards K. An index stands for the lowest entry of its colour.")
        ->type_name("INDEX")
        ->check(inRange(0, 255));
    palettes
        ->add_option_function<std::string>(
            "--plan",
            [&request](const std::string& text) {
                request.mode = text == "sheet" ? core::PlanMode::Sheet : core::PlanMode::Pack;
            },
            "pack: the fewest sub-palettes (default); sheet: the sheet's own banks of K entries, index i in "
            "sub-palette i / K at entry i % K, entry 0 of each bank usable by any piece.")
        ->check(CLI::IsMember({"pack", "sheet"}).description(""))
        ->type_name("pack|sheet");
    palettes
        ->add_option_function<double>(
            "--budget", [&request](double seconds) { request.budget = std::chrono::duration<double>(seconds); },
            "The time packing may take, the search for a proof included (default 1).")
        ->check(CLI::Range(0.0, 1e6).description(""))
        ->type_name("SECONDS");
    addMaxTiles(*palettes, args.maxTiles, "Refuse more than N pieces before any work");
    palettes->callback([tile, regions] {
        if (tile->count() == 0 && regions->count() == 0)
            throw CLI::RequiredError("--tile or --regions");
    });
}

// The options of a conversion, which --rebuild does without.
constexpr const char* ConversionOptions[] = {"--target",    "--tile",         "--in",     "--first",
                                             "--plan",      "--max-palettes", "--colors", "--no-flips",
                                             "--base-tile", "--base-palette", "--format", "--budget"};

void addTilesPlan(CLI::App* tiles, TilesArgs& args)
{
    core::TilePlanRequest& plan = args.plan;
    tiles
        ->add_option_function<std::string>(
            "--in", [&plan](const std::string& text) { plan.area = parseRect("--in", text); },
            "Convert the tiles of this rectangle of the picture, from its top-left corner (default: the whole "
            "picture). Pixels past its last whole column or row of tiles are left out, with a warning.")
        ->type_name("X,Y,W,H");
    tiles
        ->add_option("--first", plan.first,
                     "Keep the colour of this palette index (0-255) at entry 0 of every sub-palette (default, where "
                     "the target shows entry 0 of every sub-palette as one colour, transparent or shared: the "
                     "top-left pixel's, as 'sprites' takes the background). Every tile may use it.")
        ->type_name("INDEX")
        ->check(inRange(0, 255));
    tiles
        ->add_option_function<std::string>(
            "--plan",
            [&plan](const std::string& text) {
                plan.mode = text == "sheet" ? core::PlanMode::Sheet : core::PlanMode::Pack;
            },
            "pack: the fewest sub-palettes (default); sheet: the sheet's own banks of the target's colours, index i "
            "in sub-palette i / K at entry i % K.")
        ->check(CLI::IsMember({"pack", "sheet"}).description(""))
        ->type_name("pack|sheet");
    tiles
        ->add_option_function<std::string>(
            "--max-palettes",
            [&plan](const std::string& text) {
                plan.maxPalettes = clampedToInt(*clampedNumber("--max-palettes", text));
            },
            "Use at most N sub-palettes (the target's own count holds anyway).")
        ->type_name("N");
    tiles
        ->add_option("--base-palette", plan.basePalette,
                     "Number the sub-palettes from N in the map (the target's sub-palettes before N are left to "
                     "others).")
        ->type_name("N")
        ->check(inRange(0, CoordinateLimit));
    tiles
        ->add_option_function<double>(
            "--budget", [&plan](double seconds) { plan.budget = std::chrono::duration<double>(seconds); },
            "The time packing sub-palettes may take, the search for a proof included (default 1).")
        ->check(CLI::Range(0.0, 1e6).description(""))
        ->type_name("SECONDS");
}

void addTiles(CLI::App& app, TilesArgs& args)
{
    auto* tiles = app.add_subcommand(
        "tiles",
        "Convert the tiles of a sheet for a console: the tile grid cut, its sub-palettes planned as 'palettes' plans "
        "them (on the NES for each 16 x 16 block), each distinct tile stored once (a tile equal to a stored one as "
        "it is or under a flip the target has is mapped to it with its flip bits; tiles of the same pattern under "
        "different sub-palettes share their data), and PREFIX.chr, .map, .attr and .pal written as the target has "
        "them, with PREFIX.json holding it all as data; whole or not at all. With --rebuild, write the picture "
        "that such files show instead.");
    auto* sheet =
        tiles->add_option("SHEET", args.input, "The 8-bit BMP or palette PNG picture, told apart by its content.")
            ->type_name("FILE");
    auto* rebuild = tiles
                        ->add_option_function<std::string>(
                            "--rebuild",
                            [&args](const std::string& path) {
                                args.input = path;
                                args.rebuild = true;
                            },
                            "Read a conversion's binary files back through the target's layouts (PREFIX.json and "
                            "the files beside it) and write the picture they show to -o, a palette PNG when the "
                            "name ends in .png, otherwise BMP.")
                        ->type_name("PREFIX.json")
                        ->excludes(sheet);
    tiles->add_option("--target", args.target, "The console: " + core::targetNames() + ".")->type_name("T");
    tiles
        ->add_option("-o,--output", args.output,
                     "PREFIX of the files written (a folder, created when missing, and the name they begin with, "
                     "as out/level1); with --rebuild, the picture.")
        ->required()
        ->type_name("PREFIX");
    tiles
        ->add_option_function<std::string>(
            "--tile",
            [&args](const std::string& text) {
                int width = 0;
                int height = 0;
                std::tie(width, height) = parsePair("--tile", text, "xX", 1, "WxH, e.g. 8x8");
                args.tileWidth = width;
                args.tileHeight = height;
            },
            "Size of one tile: the target's own (8x8), any size for the generic target (default 8x8).")
        ->type_name("WxH");
    tiles
        ->add_option_function<std::string>(
            "--colors",
            [&args](const std::string& text) { args.colours = clampedToInt(*clampedNumber("--colors", text)); },
            "The generic target's colours of a sub-palette (2-256), the colour kept first included.")
        ->type_name("K");
    addTilesPlan(tiles, args);
    tiles->add_flag_function(
        "--no-flips", [&args](std::int64_t) { args.flips = false; },
        "Store a tile that is a flipped view of a stored one as a tile of its own.");
    tiles->add_option("--base-tile", args.baseTile, "Number the stored tiles from N in the map.")
        ->type_name("N")
        ->check(inRange(0, CoordinateLimit));
    tiles
        ->add_option_function<std::string>(
            "--format", [&args](const std::string& text) { args.format = *core::outputFormatNamed(text); },
            "bin: the binary files (default); c: PREFIX.c and PREFIX.h, asm: PREFIX.s (GNU as), holding the same "
            "bytes as arrays with their sizes. PREFIX.json is written with each.")
        ->check(CLI::IsMember({"bin", "c", "asm"}).description(""))
        ->type_name("bin|c|asm");
    tiles->add_flag("--force", args.force, "Replace the files when they exist.");
    tiles->callback([tiles, sheet, rebuild] {
        if (rebuild->count() == 0) {
            if (sheet->count() == 0)
                throw CLI::RequiredError("SHEET (or --rebuild)");
            if (tiles->get_option("--target")->count() == 0)
                throw CLI::RequiredError("--target");
            return;
        }
        for (const char* option : ConversionOptions)
            if (tiles->get_option(option)->count() > 0)
                throw CLI::ValidationError(option, "goes with a conversion, not with --rebuild");
    });
}

void printUsageError(const CLI::App& app, const std::string& message)
{
    std::string where = ProgramName;
    for (const CLI::App* sub : app.get_subcommands())
        where += " " + sub->get_name();
    std::cerr << ProgramName << ": " << printable(message) << "\n"
              << "Run '" << where << " --help' for more information.\n";
}

constexpr const char* CommandNames[] = {"info", "cut", "slice", "sprites", "palettes", "tiles", "pack"};

// CLI11 says only that a subcommand is required, also when the user named one
// that does not exist.
std::string usageMessage(const CLI::App& app, const CLI::ParseError& error, int argc, const char* const* argv)
{
    if (!app.get_subcommands().empty())
        return error.what();
    for (int i = 1; i < argc; ++i)
        if (argv[i][0] != '-')
            return "unknown command '" + std::string(argv[i]) +
                "'; the commands are info, cut, slice, sprites, palettes, tiles and pack";
    return "a command is required: info, cut, slice, sprites, palettes, tiles or pack";
}

// The command a run names first, when it is one: only its options need
// setting up.
std::string_view namedCommand(int argc, const char* const* argv)
{
    if (argc < 2)
        return {};
    for (const char* name : CommandNames)
        if (std::string_view(argv[1]) == name)
            return name;
    return {};
}

}  // namespace

ParsedArguments parseArguments(int argc, const char* const* argv)
{
    CLI::App app("Cuts sprites and tiles out of 8-bit (256-colour) BMP and palette PNG pictures "
                 "and writes each as a BMP or palette PNG file whose palette holds exactly the "
                 "colours it uses.",
                 ProgramName);
    app.set_version_flag("--version", std::string(ProgramName) + " " + base::Version, "Print the version and exit.");
    app.require_subcommand(1);
    app.footer("Existing output files are replaced only with --force, and only regular files. No "
               "command leaves a partly written file behind, also when interrupted by SIGINT, "
               "SIGTERM or SIGHUP (a command writing many files then also removes those and the "
               "folders it made, and puts back the files it replaced). Errors go to stderr; the "
               "exit status is 0 on success, 1 when the work failed, 2 for a usage error and 128 + the "
               "signal's number when interrupted.");

    // The other commands are set up only for the program's own help and for
    // usage errors: a short run should not pay for every command's options.
    const std::string_view named = namedCommand(argc, argv);
    const bool versionOnly = argc == 2 && std::string_view(argv[1]) == "--version";
    InfoArgs info;
    CutArgs cut;
    SliceArgs slice;
    SpritesArgs sprites;
    PalettesArgs palettes;
    TilesArgs tiles;
    PackArgs pack;
    if ((named.empty() && !versionOnly) || named == "info")
        addInfo(app, info);
    if ((named.empty() && !versionOnly) || named == "cut")
        addCut(app, cut);
    if ((named.empty() && !versionOnly) || named == "slice")
        addSlice(app, slice);
    if ((named.empty() && !versionOnly) || named == "sprites")
        addSprites(app, sprites);
    if ((named.empty() && !versionOnly) || named == "palettes")
        addPalettes(app, palettes);
    if ((named.empty() && !versionOnly) || named == "tiles")
        addTiles(app, tiles);
    if ((named.empty() && !versionOnly) || named == "pack")
        addPack(app, pack);

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        // The program's own --help shows every command with its options.
        std::string text = app.get_subcommands().empty() ? app.help("", CLI::AppFormatMode::All) : app.help();
        if (!text.empty() && text.back() != '\n')
            text += '\n';
        std::cout << text;
        return {std::nullopt, 0};
    } catch (const CLI::CallForVersion& version) {
        std::cout << version.what() << "\n";
        return {std::nullopt, 0};
    } catch (const CLI::ParseError& error) {
        printUsageError(app, usageMessage(app, error, argc, argv));
        return {std::nullopt, 2};
    }

    for (std::string* path :
         {&info.input, &cut.input, &cut.output, &cut.regions, &cut.dataFile, &slice.input, &slice.directory,
          &slice.dataFile, &slice.tiled, &sprites.input, &sprites.exportArgs.directory, &sprites.exportArgs.dataFile,
          &sprites.update, &palettes.input, &palettes.regions, &tiles.input, &tiles.output, &pack.input,
          &pack.regions, &pack.output, &pack.dataFile})
        *path = optionSafePath(std::move(*path));
    const std::string chosen = app.get_subcommands().front()->get_name();
    if (chosen == "info")
        return {Command{std::move(info)}, 0};
    if (chosen == "cut")
        return {Command{std::move(cut)}, 0};
    if (chosen == "slice")
        return {Command{std::move(slice)}, 0};
    if (chosen == "palettes")
        return {Command{std::move(palettes)}, 0};
    if (chosen == "tiles")
        return {Command{std::move(tiles)}, 0};
    if (chosen == "pack")
        return {Command{std::move(pack)}, 0};
    return {Command{std::move(sprites)}, 0};
}

}  // namespace palcut::cli
