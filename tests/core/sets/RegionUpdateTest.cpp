// Regions matched to the sprites found again after the artist changed the sheet.

#include "core/sets/RegionUpdate.h"

#include "../PixelArt.h"
#include "core/sprites/SpriteFinder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace palcut::core {
namespace {

std::vector<std::string> namesOf(const RegionUpdate& update, const std::vector<std::size_t>& which)
{
    std::vector<std::string> names;
    for (const std::size_t i : which)
        names.push_back(update.regions[i].name);
    return names;
}

RegionUpdate updated(const image::Bitmap& sheet, std::vector<NamedRegion> regions,
                     std::vector<std::vector<int>> palettes = {})
{
    const std::vector<Rect> sprites = findSprites(sheet, {});
    return updateRegions(sheet, Background(sheet, 0), std::move(regions), palettes, sprites, "hero");
}

TEST(RegionUpdate, RegionsFollowTheirSpritesKeepTheirNamesAndNewSpritesGetNewNames)
{
    // Before: hero_08 at 1,1 (2 x 2), walk/0 at 6,1, hero_09 at 1,5, hero_10 at 6,5.
    // After: walk/0 moved one right and one down, hero_09 gone, two new sprites.
    const image::Bitmap after = pictureOf({"..........", ".11.......", ".11....22.", ".......22.",
                                           "..........", "......33..", "......33..", "..........",
                                           ".4.....5..", ".........."});
    std::vector<NamedRegion> regions{{"hero_08.png", {1, 1, 2, 2}, Pivot{0.5F, 1.0F}, 80.0F},
                                     {"walk/0.png", {6, 1, 2, 2}, Pivot{0.25F, 0.25F}, 120.0F},
                                     {"hero_09.png", {1, 5, 2, 2}},
                                     {"hero_10.png", {6, 5, 2, 2}}};
    const RegionUpdate update = updated(after, regions);
    ASSERT_EQ(update.regions.size(), 6u);
    EXPECT_EQ(update.regions[0], regions[0]) << "unchanged, its pivot and duration too";
    EXPECT_EQ(update.regions[1].rect, (Rect{7, 2, 2, 2}));
    EXPECT_EQ(update.regions[1].pivot, (Pivot{0.25F, 0.25F}));
    EXPECT_EQ(update.regions[1].duration, 120.0F);
    EXPECT_EQ(namesOf(update, update.moved), std::vector<std::string>{"walk/0.png"});
    EXPECT_EQ(update.regions[2], regions[2]) << "kept as it was";
    EXPECT_EQ(namesOf(update, update.leftOnBackground), std::vector<std::string>{"hero_09.png"});
    // New names past the highest number there was, as wide; never hero_09's again.
    EXPECT_EQ(namesOf(update, update.added), (std::vector<std::string>{"hero_11", "hero_12"}));
    EXPECT_EQ(update.regions[4].rect, (Rect{1, 8, 1, 1}));
    EXPECT_EQ(update.regions[5].rect, (Rect{7, 8, 1, 1}));
}

TEST(RegionUpdate, ARegionThatStillFramesItsSpritesStaysAsTheUserDrewIt)
{
    // One region drawn loosely around two sprites; another crossed by its grown sprite.
    const image::Bitmap after = pictureOf({"........", ".1.2....", "........", ".....333", ".....333"});
    const std::vector<NamedRegion> regions{{"pair.png", {0, 0, 5, 3}}, {"grown.png", {5, 3, 2, 2}}};
    const RegionUpdate update = updated(after, regions);
    ASSERT_EQ(update.regions.size(), 2u) << "no sprite left over";
    EXPECT_EQ(update.regions[0], regions[0]);
    EXPECT_EQ(update.regions[1].rect, (Rect{5, 3, 3, 2}));
}

TEST(RegionUpdate, ASpriteMovedAwayIsKnownByItsSizeAndColours)
{
    // Both sprites moved far from their regions; the region's file had the colours 1 and 2, or 3.
    const image::Bitmap after = pictureOf({"............", "............", "........33..", "........33..",
                                           "............", "..21........", "..12........"});
    const std::vector<NamedRegion> regions{{"a.png", {8, 5, 2, 2}}, {"b.png", {1, 1, 2, 2}}};
    const RegionUpdate update = updated(after, regions, {{0, 1, 2}, {3}});
    EXPECT_EQ(update.regions[0].rect, (Rect{2, 5, 2, 2}));
    EXPECT_EQ(update.regions[1].rect, (Rect{8, 2, 2, 2}));
    EXPECT_TRUE(update.added.empty());
    EXPECT_TRUE(update.leftOnBackground.empty());
    // Without what the file remembered, they cannot be told apart from new ones.
    const RegionUpdate unknown = updated(after, regions);
    EXPECT_EQ(namesOf(unknown, unknown.leftOnBackground), (std::vector<std::string>{"a.png", "b.png"}));
    EXPECT_EQ(namesOf(unknown, unknown.added), (std::vector<std::string>{"hero_0", "hero_1"}));
}

}  // namespace
}  // namespace palcut::core
