// A conversion as the command line and the window make it: the target chosen
// by name, the tiles planned and arranged, its warnings, summary and marks,
// and its files written as one batch beside PREFIX.json.
#include "core/targets/TargetBatch.h"
#include "core/targets/TargetError.h"
#include "core/targets/TileConversion.h"

#include "support/Files.h"
#include "support/Pictures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace palcut::core {
namespace {

// Tile conversions are run for named targets on small drawn pictures and one large random sheet,
// and their results compared with exact values and texts. Most tests go through convertTiles,
// which gives a plan, its arrangement and warnings; the larger ones call the planning and
// arranging steps separately, to compare two ways of planning or to damage a plan between the
// steps. The last tests turn a prefix into a folder and a name and write an arranged conversion to
// disk. Refusals are compared by their whole message, so rewording one in the library means
// changing it here too.
std::string refusal(const std::function<void()>& run)
{
    try {
        run();
    } catch (const TargetError& error) {
        // Only a TargetError becomes text; an exception of another kind leaves this function and
        // fails the test that called it.
        return error.what();
    }
    return "(nothing refused)";
}

TEST(Conversion, ATargetIsChosenByNameWithTheTileSizeAndColoursItTakes)
{
    EXPECT_EQ(chosenTarget({"snes4"}).name, "snes4");
    // A fixed target accepts a tile size as long as it is its own, and the colours come from the
    // target.
    EXPECT_EQ(chosenTarget({"snes4", 8, 8}).colours, 16);
    const Target generic = chosenTarget({"generic", 16, 12, 6});
    EXPECT_EQ((std::vector<int>{generic.tileWidth, generic.tileHeight, generic.colours}),
              (std::vector<int>{16, 12, 6}));
    // Sizes left empty fall back to 8 for the generic target, while its count of colours has no
    // default, as the fifth case below shows.
    EXPECT_EQ(chosenTarget({"generic", {}, {}, 4}).tileWidth, 8);
    struct Case {
        TargetChoice choice;
        std::string message;
    };
    // The gba4 case asks for 16, the very count the target has, and is still refused: giving a
    // count at all is the error, not its value.
    const Case cases[] = {
        {{"snes"},
         "unknown target \"snes\"; the targets are gb, gbc, nes, snes2, snes4, snes8, gba4, gba8, md, sms, "
         "gg, pce, generic"},
        {{"snes4", 16, 16}, "snes4 has tiles of 8 x 8, not 16 x 16"},
        {{"nes", 8, 16}, "nes has tiles of 8 x 8, not 8 x 16"},
        {{"gba4", {}, {}, 16}, "gba4's sub-palettes hold 16 colours: only the generic target takes a count of colours"},
        {{"generic"}, "the generic target needs the colours of a sub-palette (2 to 256)"},
        {{"generic", 8, 8, 300}, "the colours of a sub-palette (300) are out of range: 2 to 256"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(refusal([&] { chosenTarget(c.choice); }), c.message);
}

// A tile pattern whose flips all differ from it and from each other.
int patternAt(int x, int y)
{
    // The corner test has to come first, since 0, 0 also meets the second condition. The 3 occurs
    // nowhere else, so each flip puts it in another corner: at 7, 0 the sum is 7 and at 0, 7 it is
    // 14, both giving 1.
    return (x == 0 && y == 0) ? 3 : (x + 2 * y) % 7 == 0 ? 1 : (x * y) % 5 == 1 ? 2 : 0;
}

// Tiles of the pattern side by side, tile t flipped as flips[t] says (bit 0
// H, bit 1 V); `palette` gives each entry its index.
image::Bitmap flippedTiles(const std::vector<int>& flips, std::span<const image::PaletteEntry> palette)
{
    return support::eightBit(int(flips.size()) * 8, 8, palette, [&](int x, int y) {
        const int flip = flips[std::size_t(x / 8)];
        // The column is taken within its tile and mirrored by bit 0. The picture is one tile high,
        // so y is already the row within the tile.
        return patternAt(flip & 1 ? 7 - x % 8 : x % 8, flip & 2 ? 7 - y : y);
    });
}

TEST(Conversion, TheSummaryAndMarksTellRepeatsAndFlips)
{
    // Six tiles in four different orientations: 0, 1, 3 and 2. With flips one stored tile serves
    // them all, which saves three; without flips four are stored.
    const std::vector<image::PaletteEntry> colours = support::distinctPalette();
    const image::Bitmap picture = flippedTiles({0, 0, 1, 3, 1, 2}, colours);
    const TileConversion snes = convertTiles(picture, *findTarget("snes4"), {});
    EXPECT_EQ(conversionSummary(snes), "1 unique tile (3 by flipping) \u00b7 1 sub-palette (optimal)");
    using enum TileMark;
    // Tile 4 has the same pixels as tile 2, yet is a flipped repeat, because marks compare with
    // the stored tile, which is tile 0.
    std::vector<TileMark> marks;
    for (int t = 0; t < 6; ++t)
        marks.push_back(tileMark(snes.arranged, t));
    EXPECT_EQ(marks,
              (std::vector<TileMark>{First, Repeat, FlippedRepeat, FlippedRepeat, FlippedRepeat, FlippedRepeat}));
    EXPECT_TRUE(snes.planned.entries.empty());
    EXPECT_TRUE(snes.planned.formOf.empty() && snes.planned.formEntries.empty());

    const TileConversion gb = convertTiles(picture, *findTarget("gb"), {.baseTile = 10});
    EXPECT_EQ(conversionSummary(gb), "4 unique tiles \u00b7 1 sub-palette (optimal)");
    EXPECT_EQ(tileMark(gb.arranged, 4), Repeat);
    // Stored tiles are numbered from the base in order of first appearance: orientation 0 is 10
    // and orientation 1 is 11, which tile 4 uses again.
    EXPECT_EQ(gb.arranged.map[4].tile, 11);
    const TileConversion unflipped = convertTiles(picture, *findTarget("snes4"), {.flips = false});
    EXPECT_EQ(conversionSummary(unflipped), "4 unique tiles \u00b7 1 sub-palette (optimal)");

    // The plan is altered by hand to reach the wording for an unproven result, which gives the
    // lower bound in place of "optimal".
    TileConversion unproven = snes;
    unproven.planned.palettes.push_back({0});
    unproven.planned.optimal = false;
    unproven.planned.lowerBound = 1;
    EXPECT_EQ(conversionSummary(unproven), "1 unique tile (3 by flipping) \u00b7 2 sub-palettes (at least 1 needed)");
}

// A sheet of 256 x 128 tiles, large enough to be planned and arranged in
// parts: 40 patterns of entries 0 to 3, each flipped at random, in the
// colours 0 (kept first) and 3 more of the group of its 16 x 16 block, one
// of four.
image::Bitmap patternSheet()
{
    // The fixed seed, with plain remainders of the generator's output, gives the same sheet on
    // every run.
    std::mt19937 random(21);
    std::vector<std::array<int, 64>> patterns(40);
    for (std::array<int, 64>& pattern : patterns)
        for (int& e : pattern)
            e = int(random() % 4);
    std::vector<int> tiles(256 * 128);
    // One number holds both choices: 43 is pattern 43 / 4 = 10 with flip 43 % 4 = 3.
    for (int& tile : tiles)
        tile = int(random() % (patterns.size() * 4));
    std::vector<int> groups(128 * 64);
    for (int& group : groups)
        group = int(random() % 4);
    return support::eightBit(2048, 1024, support::distinctPalette(), [&](int x, int y) {
        const int tile = tiles[std::size_t(y / 8 * 256 + x / 8)];
        const int flip = tile % 4;
        const int e = patterns[std::size_t(tile / 4)]
                              [std::size_t((flip & 2 ? 7 - y % 8 : y % 8) * 8 + (flip & 1 ? 7 - x % 8 : x % 8))];
        // Entry 0 is index 0 in every group; group 2 turns entries 1 to 3 into 7 to 9. A block
        // covers 2 x 2 whole tiles, so no tile mixes groups or has more than four colours.
        return e == 0 ? 0 : 3 * groups[std::size_t(y / 16 * 128 + x / 16)] + e;
    });
}

TEST(Conversion, TilesPlannedByFormShowTheSheetAndAreArrangedAsTilesPlannedEntryByEntry)
{
    const image::Bitmap picture = patternSheet();
    for (const char* name : {"gbc", "nes", "snes4", "md", "pce"}) {
        SCOPED_TRACE(name);
        const Target& target = *findTarget(name);
        const PlannedTiles planned = planTiles(picture, target, {.first = 0});
        // Asserted, not just expected, because the loop below indexes this list for every pixel.
        ASSERT_EQ(planned.entries.size(), std::size_t(2048 * 1024));
        bool shown = true;
        for (int y = 0; y < 1024; ++y)
            for (int x = 0; x < 2048; ++x) {
                const std::size_t tile = std::size_t(y / 8 * 256 + x / 8);
                const std::vector<int>& palette = planned.palettes[std::size_t(planned.tilePalettes[tile])];
                // Entries are stored tile after tile, not in picture rows: pixel 20, 9 is in tile
                // 258, at 258 * 64 + 12. Looked up in that tile's sub-palette, the entry must give
                // back the sheet's own index.
                shown = shown &&
                    palette[planned.entries[tile * 64 + std::size_t(y % 8 * 8 + x % 8)]] == picture.scanLine(y)[x];
            }
        EXPECT_TRUE(shown);
        // The bound of 640 below is 40 patterns times 4 flips times 4 colour groups.
        const PlannedTiles byForm = planTileForms(picture, target, {.first = 0});
        EXPECT_TRUE(byForm.entries.empty());
        // Each form once: at most one for each of the 640 tiles of pixels.
        EXPECT_LE(byForm.formEntries.size(), std::size_t(640 * 64));
        EXPECT_EQ(byForm.tilePalettes, planned.tilePalettes);
        // Both plans must arrange alike with flips and without, so a change to one way of planning
        // has to keep the order in which tiles are stored.
        for (const bool flips : {true, false}) {
            const ArrangedTiles a = arrangeTiles(target, byForm, {.flips = flips, .baseTile = 3});
            const ArrangedTiles b = arrangeTiles(target, planned, {.flips = flips, .baseTile = 3});
            EXPECT_EQ(a.map, b.map);
            EXPECT_EQ(a.tiles, b.tiles);
            EXPECT_EQ(a.firstAt, b.firstAt);
            EXPECT_EQ(a.savedByFlips, b.savedByFlips);
        }
    }
}

TEST(Conversion, FormsThatDoNotMatchTheirGridAreRefused)
{
    PlannedTiles planned = planTileForms(flippedTiles({0, 1, 0}, support::distinctPalette()), *findTarget("snes4"), {});
    // The third tile shares form 0 with the first, so only forms 0 and 1 exist and the 2 set below
    // points past them.
    ASSERT_EQ(planned.formOf, (std::vector<std::uint32_t>{0, 1, 0}));
    const std::string message = "the planned tiles do not match their grid of 3 x 1 tiles";
    planned.formOf[2] = 2;
    EXPECT_EQ(refusal([&] { arrangeTiles(*findTarget("snes4"), planned); }), message);
    // Put back first, so that the second refusal can come only from the missing entry.
    planned.formOf[2] = 0;
    planned.formEntries.pop_back();
    EXPECT_EQ(refusal([&] { arrangeTiles(*findTarget("snes4"), planned); }), message);
}

TEST(Conversion, WarningsNameColoursThatBecomeOneAndPixelsLeftOut)
{
    std::vector<image::PaletteEntry> colours = support::distinctPalette();
    colours[1] = {255, 0, 0, 0};
    // With five bits a channel, 255 and 250 both become 31 when the low three bits are dropped,
    // and 4 becomes 0.
    colours[2] = {250, 4, 0, 0};
    // 20 x 10 pixels hold two whole tiles in one row, leaving 4 columns and 2 rows over. The 16 x
    // 9 area further down leaves a single row, so its warning names no columns.
    const image::Bitmap picture = support::eightBit(20, 10, colours, [](int x, int y) { return (x + y) % 3; });
    const TileConversion conversion = convertTiles(picture, *findTarget("snes4"), {});
    EXPECT_EQ(conversion.warnings,
              (std::vector<std::string>{"sheet colours 1 (255, 0, 0) and 2 (250, 4, 0) become one colour on snes4",
                                        "left out of the area, as no whole 8 x 8 tile: 4 columns of pixels at the "
                                        "right, 2 rows at the bottom"}));
    // The NES has no colours of its own to write.
    EXPECT_EQ(convertTiles(picture, *findTarget("nes"), {.plan = {.area = Rect{0, 0, 16, 9}}}).warnings,
              (std::vector<std::string>{"left out of the area, as no whole 8 x 8 tile: 1 row of pixels at the "
                                        "bottom"}));
}

TEST(Conversion, ABaseTilePastTheMapsNumbersIsRefused)
{
    const image::Bitmap picture = flippedTiles({0, 1}, support::distinctPalette());
    EXPECT_EQ(refusal([&] { convertTiles(picture, *findTarget("snes4"), {.baseTile = 1024}); }),
              "the base tile 1024 is not one of the tile numbers 0 to 1023 that snes4's map names");
    // Here the base itself is valid: the first tile takes 255 and the second, a flip that gb has
    // to store separately, would need 256.
    EXPECT_EQ(refusal([&] { convertTiles(picture, *findTarget("gb"), {.baseTile = 255}); }),
              "the tile at grid (1, 0), pixel (8, 0) would be stored tile 256, but gb maps tiles 0 to 255 only");
}

TEST(Conversion, APrefixIsAFolderAndAName)
{
    const auto split = [](const std::string& prefix) {
        const TargetPrefix p = targetPrefixOf(prefix);
        return std::vector<std::string>{p.folder, p.name};
    };
    // The last slash divides folder from name; a dot in the name is kept and starts no extension.
    EXPECT_EQ(split("out/level1"), (std::vector<std::string>{"out", "level1"}));
    EXPECT_EQ(split("level1"), (std::vector<std::string>{".", "level1"}));
    EXPECT_EQ(split("/level1"), (std::vector<std::string>{"/", "level1"}));
    EXPECT_EQ(split("a/b/c.d"), (std::vector<std::string>{"a/b", "c.d"}));
    // The path must continue the prefix exactly as typed: "level1" gives "level1.json" without
    // "./" before it, and "/level1" gets no second slash.
    for (const char* prefix : {"out/level1", "level1", "/level1"})
        EXPECT_EQ(targetPrefixOf(prefix).pathOf("level1.json"), std::string(prefix) + ".json");
    EXPECT_EQ(refusal([] { targetPrefixOf("out/"); }),
              "the output prefix \"out/\" names no file: it is a folder and a name, as out/level1");
}

TEST(Conversion, TheFilesAreWrittenAsOneBatchWithTheJsonItsDataFile)
{
    support::TempDir dir;
    const image::Bitmap picture = flippedTiles({0, 1, 2}, support::distinctPalette());
    const TileConversion conversion = convertTiles(picture, *findTarget("gba4"), {});
    const std::vector<NamedFile> files = targetFiles(conversion.arranged, conversion.planned, "lvl", OutputFormat::Bin);
    const TargetPrefix prefix = targetPrefixOf(dir.path("out/lvl"));
    // Builds a fresh file set for each of the two batches.
    const auto set = [&] { return targetFileSet(conversion.arranged, conversion.planned, "lvl", OutputFormat::Bin); };
    const OutputBatch batch = targetBatch(set(), prefix);
    // The data file is not in this count of 3, but existingFiles includes it, hence the 4 after
    // writing.
    EXPECT_EQ(batch.files().count(), 3);
    EXPECT_EQ(batch.dataFile(), dir.path("out/lvl.json"));
    EXPECT_EQ(batch.existingFiles(), 0);
    ASSERT_TRUE(batch.write(false));
    EXPECT_EQ(support::listFolder(dir.path("out")),
              (std::vector<std::string>{"lvl.chr", "lvl.json", "lvl.map", "lvl.pal"}));
    // The bytes on disk are compared with those targetFiles made separately, the JSON included.
    for (const NamedFile& file : files)
        EXPECT_EQ(support::readBytes(dir.path("out/" + file.name)), file.bytes) << file.name;
    // Written again, every name is taken.
    EXPECT_EQ(targetBatch(set(), prefix).existingFiles(), 4);
}

}  // namespace
}  // namespace palcut::core
