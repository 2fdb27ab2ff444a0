// The palette plan of a sheet's pieces: the rules of its sub-palettes, the
// sheet's own banks, the refusals, repeats preferred, and pieces written
// with their planned palette through the cut, byte for byte.
#include "../PixelArt.h"

#include "bmp/BmpFile.h"
#include "core/cut/IndexedCut.h"
#include "core/plan/PalettePlan.h"
#include "core/plan/Planner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace palcut::core {
namespace {

// The tiles of a row of `count` tiles of w x h from the top-left corner.
PlanPieces tilesAcross(int count, int w, int h)
{
    // Names stay empty, so a refusal refers to such a piece by its corner, as in "the tile at
    // 4,0".
    PlanPieces pieces;
    for (int i = 0; i < count; ++i)
        pieces.rects.push_back({i * w, 0, w, h});
    return pieces;
}

// `colors` is K, the most entries a sub-palette may hold, and a kept-first colour counts among
// them: packInto(3, 0) leaves room for two more colours.
PlanRequest packInto(int colors, std::optional<int> first = std::nullopt)
{
    PlanRequest request;
    request.colors = colors;
    request.first = first;
    return request;
}

// Here K is also the size of a bank, and an index belongs to bank index / K: with K = 4, index 6
// is entry 2 of bank 1.
PlanRequest banksOf(int colors, std::optional<int> first = std::nullopt)
{
    PlanRequest request = packInto(colors, first);
    request.mode = PlanMode::Sheet;
    return request;
}

// The planner's message for the request, or "" when it plans.
std::string refusal(const image::Bitmap& picture, const PlanPieces& pieces, const PlanRequest& request)
{
    try {
        planPalettes(picture, pieces, request);
    } catch (const PlanError& error) {
        // Just PlanError becomes text. An exception of an unrelated type passes through and fails
        // the test, and a request that plans gives "", which matches none of the messages the
        // refusal cases expect.
        return error.what();
    }
    return "";
}

// The piece as written with its planned palette.
image::Bitmap writtenPiece(const image::Bitmap& picture, const PalettePlan& plan, const PlanPieces& pieces,
                           std::size_t piece)
{
    return IndexedCut(picture).cut(pieces.rects[piece], plannedOutput(plan, piece));
}

// Unpacks the palette indices row by row, left to right. An index has to lie within a single byte,
// which holds for depths of 1, 2, 4 and 8 bits.
std::vector<int> pixelsOf(const image::Bitmap& bitmap)
{
    std::vector<int> pixels;
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x) {
            const int bit = x * bitmap.bitsPerPixel();
            const int byte = bitmap.scanLine(y)[bit / 8];
            // The leftmost pixel sits in the highest bits of its byte. At 4 bits, x = 2 starts at
            // bit 8, so byte 1 is shifted by 8 - 4 - 0 = 4 to reach its high half; x = 3 starts at
            // bit 12 and is shifted by 0. The mask then drops the pixels further left.
            pixels.push_back((byte >> (8 - bitmap.bitsPerPixel() - bit % 8)) & ((1 << bitmap.bitsPerPixel()) - 1));
        }
    return pixels;
}

TEST(PalettePlan, TilesOfASheetTakeTheFewestSubPalettes)
{
    struct Case {
        const char* rule;
        std::string_view row;
        int tiles;
        int colors;
        std::vector<std::vector<int>> palettes;
    };
    // In the first row the tiles are 123, 212 and 313, and the first one's colours cover the other
    // two. In the second, eight colours need at least two sub-palettes of 4, and two suffice only
    // if 0-3 and 4-7 stay apart: merging 01 with 45 would already spoil it.
    const Case cases[] = {
        {"tiles whose colours another holds fold into it", "123212313", 3, 4, {{1, 2, 3}}},
        {"two-colour tiles of two sub-palettes of 4 get 2",
         "01452367024613570356",
         10,
         4,
         {{0, 1, 2, 3}, {4, 5, 6, 7}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        const image::Bitmap picture = pictureOf({c.row});
        const int w = picture.width() / c.tiles;
        const PlanPieces pieces = tilesAcross(c.tiles, w, picture.height());
        const PalettePlan plan = planPalettes(picture, pieces, packInto(c.colors));
        EXPECT_EQ(plan.palettes, c.palettes);
        // A right count could be luck, so the planner must also report it as proven: its lower
        // bound has to equal the number of sub-palettes.
        EXPECT_TRUE(plan.optimal);
        EXPECT_EQ(plan.lowerBound, int(c.palettes.size()));
    }
}

TEST(PalettePlan, TheKeptFirstColourIsEntryZeroOfEverySubPaletteAndCountsTowardsK)
{
    // Three colours a sub-palette: the kept-first 0 and two more.
    const image::Bitmap picture = pictureOf({"12340112"});
    // The tiles are 12, 34, 01 and 12. The third brings just colour 1 besides the kept-first 0, so
    // it joins {0, 1, 2}.
    const PlanPieces pieces = tilesAcross(4, 2, 1);
    const PalettePlan plan = planPalettes(picture, pieces, packInto(3, 0));
    EXPECT_EQ(plan.palettes, (std::vector<std::vector<int>>{{0, 1, 2}, {0, 3, 4}}));
    EXPECT_EQ(plan.paletteOf, (std::vector<int>{0, 1, 0, 0}));
    // Five colours a sub-palette hold the kept-first one and all four others.
    EXPECT_EQ(planPalettes(picture, pieces, packInto(5, 0)).palettes, (std::vector<std::vector<int>>{{0, 1, 2, 3, 4}}));
}

TEST(PalettePlan, AnIndexStandsForTheLowestEntryOfItsColour)
{
    image::Bitmap picture = pictureOf({"1995"});
    std::vector<PaletteEntry> palette = picture.palette();
    // Entries 2 and 9 now hold the same colour. No pixel uses index 2, yet the plan has to name
    // that colour by 2, its lowest entry.
    palette[9] = palette[2];
    picture.setPalette(palette);
    const PlanPieces pieces = tilesAcross(2, 2, 1);
    // Index 9 is colour 2 (entry 2); kept first as 9, it is 2 as well.
    const PalettePlan plan = planPalettes(picture, pieces, packInto(4, 9));
    EXPECT_EQ(plan.palettes, (std::vector<std::vector<int>>{{2, 1, 5}}));
    // entryOf is read by sub-palette, then by index of the sheet. Both 9 and 2 lead to entry 0, so
    // pixels drawn with either index come out alike; 5 is third in {2, 1, 5}, hence 2.
    EXPECT_EQ(plan.entryOf[0][9], 0);
    EXPECT_EQ(plan.entryOf[0][2], 0);
    EXPECT_EQ(plan.entryOf[0][5], 2);
    EXPECT_EQ(pixelsOf(writtenPiece(picture, plan, pieces, 0)), (std::vector<int>{1, 0}));
}

// A piece that has a sub-palette to itself is written exactly as `cut`
// writes its frame, with and without a kept-first colour, used or not.
TEST(PalettePlan, APieceWithASubPaletteOfItsOwnIsWrittenAsTheCutWritesIt)
{
    const image::Bitmap picture = pictureOf({"3.71", "a.3c", "7711"});
    const PlanPieces pieces{{{0, 0, 4, 3}}, {}};
    const IndexedCut cut(picture);
    // The piece has six colours: 0, 1, 3, 7, 10 and 12. Keeping 0 first reorders them, while 20 is
    // on none of its pixels and adds a seventh entry; both stay within K = 16.
    for (const std::optional<int> first : {std::optional<int>(), std::optional<int>(0), std::optional<int>(20)}) {
        SCOPED_TRACE(first ? std::to_string(*first) : "no kept-first colour");
        const PalettePlan plan = planPalettes(picture, pieces, packInto(16, first));
        OutputChoice choice;
        choice.first = first;
        const OutputPlan today = planOutput(cut.analyse(pieces.rects[0]), cut.firstEntries(), choice);
        const OutputPlan planned = plannedOutput(plan, 0);
        EXPECT_EQ(planned.sourceIndex, today.sourceIndex);
        EXPECT_EQ(planned.bitsPerPixel, today.bitsPerPixel);
        // Equal mappings and depths could still hide a different palette or pixel layout, so the
        // encoded files are compared as well.
        EXPECT_EQ(bmp::encode(cut.cut(pieces.rects[0], planned)), bmp::encode(cut.cut(pieces.rects[0], today)));
    }
}

TEST(PalettePlan, TheSheetsBanksAreKeptByteForByte)
{
    // Banks of 4: tile 0 in bank 0, tile 1 in bank 1 using entry 0 of bank 0
    // and of its own, tile 2 in bank 2, tile 3 only entry 0 of a bank.
    const image::Bitmap picture = pictureOf({"1230", "5604", "9ab8", "0440"});
    PlanPieces pieces;
    for (int y = 0; y < 4; ++y)
        pieces.rects.push_back({0, y, 4, 1});
    // Entry 0 of a bank does not tie a piece to that bank, which is why "5604" may mix index 0
    // with bank 1, and "0440" may mix 0 with 4. A bank is listed whole: 7 is in the second palette
    // though no piece uses it.
    const PalettePlan plan = planPalettes(picture, pieces, banksOf(4));
    EXPECT_EQ(plan.palettes, (std::vector<std::vector<int>>{{0, 1, 2, 3}, {4, 5, 6, 7}, {8, 9, 10, 11}}));
    EXPECT_EQ(plan.paletteOf, (std::vector<int>{0, 1, 2, 0}));
    // In the second piece 5, 6, 0 and 4 become 1, 2, 0 and 0: index 0 of the sheet and the bank's
    // own entry 0 both land on entry 0.
    const std::vector<std::vector<int>> pixels{{1, 2, 3, 0}, {1, 2, 0, 0}, {1, 2, 3, 0}, {0, 0, 0, 0}};
    for (std::size_t p = 0; p < pieces.size(); ++p) {
        const image::Bitmap written = writtenPiece(picture, plan, pieces, p);
        EXPECT_EQ(pixelsOf(written), pixels[p]) << "piece " << p;
        const int bank = plan.paletteOf[p];
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(written.palette()[std::size_t(k)], picture.palette()[std::size_t(bank * 4 + k)]);
    }
}

TEST(PalettePlan, WithAKeptFirstColourItIsEntryZeroOfEveryBank)
{
    const image::Bitmap picture = pictureOf({"12f5"});
    const PlanPieces pieces = tilesAcross(2, 2, 1);
    // Index 15 is kept first: tile 1 uses bank 1 alone.
    const PalettePlan plan = planPalettes(picture, pieces, banksOf(4, 15));
    // The kept-first index takes the place of a bank's own entry 0, so 0 and 4 are gone from the
    // lists. Index 15 would lie in bank 3, but being kept first it does not pull tile 1 there.
    EXPECT_EQ(plan.palettes, (std::vector<std::vector<int>>{{15, 1, 2, 3}, {15, 5, 6, 7}}));
    EXPECT_EQ(plan.paletteOf, (std::vector<int>{0, 1}));
}

TEST(PalettePlan, RefusesWhatCannotBePlanned)
{
    struct Case {
        const char* rule;
        std::string_view row;
        int tiles;
        PlanRequest request;
        std::string message;
    };
    PlanRequest atMostTwo = packInto(3);
    atMostTwo.maxPalettes = 2;
    PlanRequest twoBanks = banksOf(4);
    twoBanks.maxPalettes = 2;
    // Messages are compared whole, so positions and counts matter too. In the bank case the first
    // tile, 1234, passes because index 4 is entry 0 of bank 1; the second is the one refused. In
    // the last case bank 1 is unused but still counted, since the banks run from 0 to the highest
    // one used: 0 to 2 makes three.
    const Case cases[] = {
        {"K below 2", "12", 1, packInto(1), "a sub-palette holds 2 to 256 colours, not 1"},
        {"K above 256", "12", 1, packInto(257), "a sub-palette holds 2 to 256 colours, not 257"},
        {"a piece with more colours than K", "1212345", 1, packInto(4),
         "the tile at 0,0 uses 5 colours, more than the 4 a sub-palette holds"},
        {"with the kept-first colour", "1212.11234", 2, packInto(4, 9),
         "the tile at 5,0 uses 4 colours besides the kept-first one, 5 with it, more than the 4 a sub-palette holds"},
        {"a piece across two banks", "12341256", 2, banksOf(4),
         "the tile at 4,0 uses indices 1 and 2 of bank 0 and indices 5 and 6 of bank 1 (banks of 4 entries): "
         "a piece takes its colours from one bank"},
        {"more sub-palettes needed than allowed", "123456789", 3, atMostTwo,
         "at least 3 sub-palettes are needed, more than 2, for the tile at 0,0, the tile at 3,0 and the tile at 6,0"},
        {"more banks than allowed", "129a", 2, twoBanks,
         "the pieces use banks 0 to 2, more than 2 sub-palettes: the tile at 2,0 (bank 2)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        const image::Bitmap picture = pictureOf({c.row});
        EXPECT_EQ(refusal(picture, tilesAcross(c.tiles, picture.width() / c.tiles, 1), c.request), c.message);
    }
}

TEST(PalettePlan, SetsOfIndicesGivenMustBeThePieces)
{
    const image::Bitmap picture = pictureOf({"12123434"});
    const PlanPieces pieces = tilesAcross(4, 2, 1);
    const PieceIndices found = pieceIndices(picture, pieces.rects);
    EXPECT_EQ(planPalettes(picture, pieces, packInto(3), found).paletteOf,
              planPalettes(picture, pieces, packInto(3)).paletteOf);
    // Three set numbers for four pieces: the last piece would have no set.
    PieceIndices fewer = found;
    fewer.setOf.pop_back();
    // The sets are {1, 2} and {3, 4}, so valid numbers are 0 and 1, and this one is 2, just past
    // the end.
    PieceIndices past = found;
    past.setOf[3] = int(past.sets.size());
    for (const PieceIndices& wrong : {fewer, past})
        EXPECT_THROW(planPalettes(picture, pieces, packInto(3), wrong), std::invalid_argument);
}

// {1,2,3,4} and {3,4,7,8} force two sub-palettes; "3434" fits both, and
// written with the second it is "0101", as "1212" is with the first: one
// tile stored for both.
TEST(PalettePlan, APieceThatFitsSeveralSubPalettesTakesTheOneThatMakesItARepeat)
{
    const image::Bitmap picture = pictureOf({"3434121212343478"});
    const PlanPieces pieces = tilesAcross(4, 4, 1);
    const PalettePlan plan = planPalettes(picture, pieces, packInto(4));
    // The numbers in paletteOf mean something only against this list, so the test stops here if it
    // differs. Written with the first sub-palette, "3434" would be "2323" and repeat nothing.
    ASSERT_EQ(plan.palettes, (std::vector<std::vector<int>>{{1, 2, 3, 4}, {3, 4, 7, 8}}));
    EXPECT_EQ(plan.paletteOf, (std::vector<int>{1, 0, 0, 1}));
    EXPECT_EQ(pixelsOf(writtenPiece(picture, plan, pieces, 0)), pixelsOf(writtenPiece(picture, plan, pieces, 1)));
}

TEST(PalettePlan, ThePlanDoesNotDependOnTheOrderOfThePieces)
{
    const image::Bitmap picture = pictureOf({"01452367024613570356"});
    std::vector<int> order(10);
    for (int i = 0; i < 10; ++i)
        order[std::size_t(i)] = i;
    // A piece's name is its tile number, so it moves along with its rect when the order changes.
    const auto regionsIn = [](const std::vector<int>& tiles) {
        PlanPieces pieces;
        for (const int i : tiles) {
            pieces.rects.push_back({i * 2, 0, 2, 1});
            pieces.names.push_back("piece " + std::to_string(i));
        }
        return pieces;
    };
    const PalettePlan plan = planPalettes(picture, regionsIn(order), packInto(4));
    // A fixed seed gives the same ten orders on each run with a given standard library.
    std::mt19937 shuffle(3);
    for (int round = 0; round < 10; ++round) {
        std::vector<int> shuffled = order;
        std::shuffle(shuffled.begin(), shuffled.end(), shuffle);
        const PalettePlan again = planPalettes(picture, regionsIn(shuffled), packInto(4));
        // The sub-palettes must also come in the same order, as paletteOf refers to them by
        // number. Place p of the shuffled list holds tile shuffled[p], so the comparison goes
        // through that tile's place in the first plan.
        EXPECT_EQ(again.palettes, plan.palettes);
        for (std::size_t p = 0; p < shuffled.size(); ++p)
            EXPECT_EQ(again.paletteOf[p], plan.paletteOf[std::size_t(shuffled[p])]) << "piece " << shuffled[p];
    }
}

}  // namespace
}  // namespace palcut::core
