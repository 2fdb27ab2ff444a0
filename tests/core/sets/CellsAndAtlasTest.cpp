// Steady cells, atlas layouts and the atlas of a sprite set.

#include "core/sets/Atlas.h"
#include "core/sets/AtlasLayout.h"
#include "core/sets/Cells.h"

#include "../PixelArt.h"
#include "core/files/DataFileExtras.h"
#include "core/regions/RegionError.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <string>
#include <vector>

namespace palcut::core {
namespace {

TEST(Cells, AnAnimationsFramesShareACellWithTheirPivotsOnOnePoint)
{
    // Three frames of different sizes; the first with a pivot of its own.
    std::vector<NamedRegion> regions{{"walk/0", {0, 0, 6, 10}, Pivot{0.5F, 0.5F}},
                                     {"walk/1", {10, 0, 7, 11}},
                                     {"walk/2", {20, 0, 5, 9}},
                                     {"gem", {30, 0, 4, 4}}};
    const std::vector<Animation> animations = animationsOf(regions);
    std::vector<Rect> whole;
    for (const NamedRegion& region : regions)
        whole.push_back(region.rect);
    const std::vector<FramePlace> places = framePlaces(regions, whole, animations, Pivot{0.5F, 1.0F}, true);
    // The loop below dereferences these cells, so a missing one has to end the test here.
    ASSERT_TRUE(places[0].cell && places[1].cell && places[2].cell);
    const FrameCell& cell = *places[0].cell;
    for (std::size_t i = 0; i < 3; ++i) {
        const FrameCell& c = *places[i].cell;
        EXPECT_EQ(c.width, cell.width);
        EXPECT_EQ(c.height, cell.height);
        EXPECT_TRUE(c.inCell.left >= 0 && c.inCell.top >= 0 && c.inCell.left + c.inCell.width <= c.width &&
                    c.inCell.top + c.inCell.height <= c.height)
            << "frame " << i << " inside its cell";
        // The frame's pivot (its own, or the set's) lands on the cell's.
        const Pivot own = regions[i].pivot.value_or(Pivot{0.5F, 1.0F});
        // Pivots are fractions of a size and are rounded to whole pixels, halves away from zero:
        // across, 0.5 of 6, 7 and 5 gives 3, 4 and 3. An anchor is a fraction of the cell, so
        // multiplying it by the cell's size must lead to the same pixel as the frame's corner in
        // the cell plus its rounded pivot.
        const auto at = [](float fraction, int size) { return int(std::lround(double(fraction) * size)); };
        EXPECT_NEAR(double(places[i].anchor->x) * c.width, c.inCell.left + at(own.x, regions[i].rect.width), 1e-3);
        EXPECT_NEAR(double(places[i].anchor->y) * c.height, c.inCell.top + at(own.y, regions[i].rect.height), 1e-3);
    }
    // Up from walk/0's centre 5, down to walk/1's foot 11 and walk/2's 9: the cell is 16 high.
    EXPECT_EQ(cell.height, 16);
    // The anchor must be identical, not just near: walk/0 has a pivot of its own and walk/2 takes
    // the set's, yet both frames end up with one anchor.
    EXPECT_EQ(places[0].anchor, places[2].anchor);
    // Outside the animations: its own cell, the set's pivot.
    EXPECT_FALSE(places[3].cell);
    EXPECT_EQ(places[3].anchor, (Pivot{0.5F, 1.0F}));
    // Without steady cells, each frame keeps its pivot and its own cell.
    const std::vector<FramePlace> own = framePlaces(regions, whole, animations, std::nullopt, false);
    // With no pivot for the set either, walk/0 still has its own to report, while walk/1 has
    // nothing to fall back on and gets no anchor.
    EXPECT_FALSE(own[1].cell);
    EXPECT_EQ(own[0].anchor, (Pivot{0.5F, 0.5F}));
    EXPECT_FALSE(own[1].anchor) << "no pivot given";
}

TEST(AtlasLayout, PlacesApartWithinTheSmallestAtlasFoundOrSaysNone)
{
    const std::vector<Size> sizes{{10, 10}, {20, 5}, {3, 30}, {10, 10}, {1, 1}};
    for (const int padding : {0, 2}) {
        // 64 is the limit for either side, not the size to fill; the layout reports the width and
        // height it needs.
        const std::optional<AtlasLayout> layout = layOutAtlas(sizes, 64, padding);
        ASSERT_TRUE(layout);
        EXPECT_LE(layout->width, 64);
        EXPECT_LE(layout->height, 64);
        for (std::size_t a = 0; a < sizes.size(); ++a) {
            const Rect ra{layout->places[a].x, layout->places[a].y, sizes[a].width, sizes[a].height};
            // Padding is wanted between sprites, so one that touches the atlas's edge passes.
            EXPECT_TRUE(ra.left >= 0 && ra.top >= 0 && ra.left + ra.width <= layout->width &&
                        ra.top + ra.height <= layout->height);
            for (std::size_t b = a + 1; b < sizes.size(); ++b) {
                // Growing one rect of the pair by the padding on its four sides is enough to test
                // the gap. At padding 2, a sprite 10 wide at x = 12 grows to cover 10 to 24, so a
                // neighbour on its left may end at 10 but no later.
                const Rect rb{layout->places[b].x - padding, layout->places[b].y - padding, sizes[b].width + 2 * padding,
                              sizes[b].height + 2 * padding};
                EXPECT_TRUE(ra.intersected(rb).empty()) << a << " and " << b << " at padding " << padding;
            }
        }
    }
    EXPECT_FALSE(layOutAtlas(sizes, 25, 0)) << "the 30 pixels high one";
    EXPECT_FALSE(layOutAtlas(std::vector<Size>(2, {20, 20}), 39, 0)) << "two of 20 need 40 one way";
    // One pixel more than the refused 39 is enough, so the limit itself may be reached.
    const std::optional<AtlasLayout> row = layOutAtlas(std::vector<Size>(2, {20, 20}), 40, 0);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->width * row->height, 800) << "side by side or one on the other: nothing to spare";
}

// Two walk frames, an alike pair of gems, background 0 all round.
const image::Bitmap Sheet = pictureOf({"........", ".12..33.", ".21..34.", "........", ".5..5...", "........"});

SpriteSet setOf(const std::string& frames, SetOptions options)
{
    const std::string text = "{\"frames\": {" + frames + "}}";
    std::vector<NamedRegion> regions = readDataFile(text, {8, 6, ".png", "", DefaultMaxTiles});
    // The extras are read against the regions, so this has to come before the regions are moved
    // into the set.
    DataFileExtras extras = readDataFileExtras(text, regions);
    return SpriteSet(Sheet, std::move(regions), std::move(extras), options);
}

// The regions are looser than their sprites: a pixel of background surrounds each drawing. The
// walk regions cover rows 0 to 3 and the gems' start at row 3, so they share a row, but it is
// background throughout.
const std::string Loose = R"("walk/0.png": {"frame": {"x": 0, "y": 0, "w": 4, "h": 4}},
    "walk/1.png": {"frame": {"x": 4, "y": 0, "w": 4, "h": 4}},
    "gem.png": {"frame": {"x": 0, "y": 3, "w": 3, "h": 3}}, "gem2.png": {"frame": {"x": 3, "y": 3, "w": 3, "h": 3}})";

// The colour of each pixel of a part of a bitmap of any depth.
std::vector<std::uint32_t> coloursOf(const image::Bitmap& bitmap, Rect part)
{
    // Atlas and sheet may number the same colour differently, so pixels are compared by colour and
    // opacity instead of by index.
    std::vector<std::uint32_t> colours;
    for (int y = part.top; y < part.top + part.height; ++y)
        for (int x = part.left; x < part.left + part.width; ++x) {
            const auto index = std::size_t(support::indexAt(bitmap, x, y));
            colours.push_back(pixelOf(bitmap.palette()[index], opacityOf(bitmap.alpha(), index)));
        }
    return colours;
}

TEST(Atlas, HoldsEachSpriteTrimmedOnceWithTheSetsPalettesAndSaysWhereItCameFrom)
{
    const SpriteSet set = setOf(Loose, {.palette = {.palette = SetPalette::All, .first = 0}});
    const AtlasExport atlas(Sheet, set, {.atlasFile = "out/atlas.png", .dataFile = "out/atlas.json", .version = "9"});
    EXPECT_EQ(atlas.stored(), 3) << "the gems alike";
    const nlohmann::ordered_json data = nlohmann::ordered_json::parse(atlas.dataText());
    // The image and the data file both go to the folder "out", and the data names the image
    // without that folder.
    EXPECT_EQ(data["meta"]["image"], "atlas.png");
    EXPECT_EQ(data["meta"]["size"]["w"], atlas.width());
    // These are the drawings as they lie on the sheet, without the background around them:
    // walk/1's region starts at x = 4, its pixels at 5.
    const std::vector<std::pair<const char*, Rect>> sprites{
        {"walk/0.png", {1, 1, 2, 2}}, {"walk/1.png", {5, 1, 2, 2}}, {"gem.png", {1, 4, 1, 1}}, {"gem2.png", {4, 4, 1, 1}}};
    for (const auto& [name, sprite] : sprites) {
        const auto& frame = data["frames"][name];
        const Rect at{frame["frame"]["x"], frame["frame"]["y"], frame["frame"]["w"], frame["frame"]["h"]};
        EXPECT_EQ(coloursOf(atlas.atlas(), at), coloursOf(Sheet, sprite)) << name;
        EXPECT_EQ(frame["trimmed"], true) << name;
        EXPECT_EQ(frame["spriteSourceSize"]["x"], 1) << name << ": the region was a pixel larger";
        // sourceSize keeps the size of the region before trimming, which is 4 for the walk frames
        // and 3 for the gems.
        EXPECT_EQ(frame["sourceSize"]["w"], name[0] == 'w' ? 4 : 3) << name;
    }
    // An alike sprite is stored once: the later one points to the same place and names the earlier
    // one it repeats.
    EXPECT_EQ(data["frames"]["gem2.png"]["frame"], data["frames"]["gem.png"]["frame"]);
    EXPECT_EQ(data["frames"]["gem2.png"]["palcut"]["sameAs"], "gem.png");
    // Between the sprites: entry 0, the background's colour.
    EXPECT_EQ(atlas.atlas().palette()[0], Sheet.palette()[0]);
}

TEST(Atlas, EachSetsPaletteTakesItsOwnEntriesKApartWithK)
{
    {
        const SpriteSet set = setOf(Loose, {.palette = {.palette = SetPalette::Animation, .colors = 8, .first = 0}});
        const AtlasExport atlas(Sheet, set, {.atlasFile = "atlas.png", .version = "9"});
        const nlohmann::ordered_json data = nlohmann::ordered_json::parse(atlas.dataText());
        // The walk {1..4} and the gems {5} with 0 kept first fit one sub-palette of 8: one palette.
        EXPECT_FALSE(data["frames"]["walk/0.png"]["palcut"].contains("paletteStart"));
    }
    // (A plan holds its folder until it is written or let go.)
    const SpriteSet apart = setOf(Loose, {.palette = {.palette = SetPalette::Animation, .colors = 5, .first = 0}});
    const AtlasExport banked(Sheet, apart, {.atlasFile = "atlas.png", .version = "9"});
    const nlohmann::ordered_json banks = nlohmann::ordered_json::parse(banked.dataText());
    // With 0 kept first the walk needs {0, 1, 2, 3, 4}, which fills K = 5, so the gems' colour 5
    // has to open a second palette.
    ASSERT_EQ(apart.palettes()->palettes.size(), 2u);
    const int walk = banks["frames"]["walk/0.png"]["palcut"]["paletteStart"];
    const int gem = banks["frames"]["gem.png"]["palcut"]["paletteStart"];
    // Palettes start K entries apart even though the gems use two entries of theirs. Which palette
    // comes first is left open, hence the absolute difference.
    EXPECT_EQ(std::abs(walk - gem), 5);
    EXPECT_EQ(banked.atlas().bitsPerPixel(), 4) << "10 entries";
    // The pixels still show the sheet's colours, through each frame's own part of the palette.
    const auto& frame = banks["frames"]["gem.png"]["frame"];
    EXPECT_EQ(coloursOf(banked.atlas(), {frame["x"], frame["y"], 1, 1}), coloursOf(Sheet, {1, 4, 1, 1}));
}

TEST(Atlas, RegionsThatNeedMoreRoomOrEntriesAreRefusedSayingWhat)
{
    const SpriteSet set = setOf(Loose, {.palette = {.palette = SetPalette::All, .first = 0}});
    try {
        // The stored sprites cover 4 + 4 + 1 = 9 pixels, exactly the area of 3 × 3, but two
        // sprites 2 wide fit neither beside nor above one another there. In a row they take 2 + 2
        // + 1 = 5 by 2, the size the message gives.
        const AtlasExport tooSmall(Sheet, set, {.atlasFile = "atlas.png", .maxSize = 3, .version = "9"});
        FAIL() << "packed";
    } catch (const AtlasTooSmall& failure) {
        EXPECT_STREQ(failure.what(), "the regions need an atlas of 5 × 2, more than 3 × 3");
    }
    // Two regions of 200 colours each: one palette of them all fits, a palette each does not.
    const image::Bitmap wide = support::eightBit(200, 2, distinctColours(), [](int x, int y) { return 1 + x + 50 * y; });
    // Row 0 uses indices 1 to 200 and row 1 uses 51 to 250. Together that is 250, or 251 with the
    // kept-first 0, which one palette can hold. Apart, each region needs 201, and 2 × 201 = 402
    // cannot fit in 256 entries.
    const std::string text = R"({"frames": {"a.png": {"frame": {"x": 0, "y": 0, "w": 200, "h": 1}},
        "b.png": {"frame": {"x": 0, "y": 1, "w": 200, "h": 1}}}})";
    const auto atlasOf = [&](SetPalette palette) {
        std::vector<NamedRegion> regions = readDataFile(text, {200, 2, ".png", "", DefaultMaxTiles});
        const SpriteSet two(wide, std::move(regions), {}, {.palette = {.palette = palette, .first = 0}});
        return AtlasExport(wide, two, {.atlasFile = "atlas.png", .version = "9"}).width();
    };
    // The two rows of 200 lie one above the other; side by side they would be 400 wide.
    EXPECT_EQ(atlasOf(SetPalette::All), 200);
    try {
        // The width is of no interest here: the call has to throw, and reaching the next line is
        // the failure.
        atlasOf(SetPalette::Animation);
        FAIL() << "packed";
    } catch (const AtlasError& failure) {
        EXPECT_STREQ(failure.what(), "the sets' 2 palettes take 402 entries together, more than the 256 of one "
                                     "picture's palette");
    }
}

}  // namespace
}  // namespace palcut::core
