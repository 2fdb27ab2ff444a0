// Tiles stored once: plain, flipped and cross-palette repeats, each where the
// target allows it and never where it does not.
#include "TargetSheets.h"

#include "core/plan/TileForms.h"
#include "core/targets/TileRepeats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

namespace palcut::core {
namespace {

using test::drawn;
using test::flipped;
using test::PlannedGrid;

// No flip of it equals it or another flip.
const std::vector<std::uint8_t> Asymmetric =
    drawn({"1.......", "11......", "1.2.....", "........", "........", "........", "......3.", "........"});
const std::vector<std::uint8_t> Other =
    drawn({"33333333", "........", "........", "........", "........", "........", "........", "........"});
// Its own mirror image left to right.
const std::vector<std::uint8_t> Mirrored =
    drawn({"1......1", ".2....2.", "..3..3..", "........", "........", "........", "........", "........"});

std::vector<std::uint8_t> view(bool h, bool v)
{
    return flipped(Asymmetric, 8, 8, h, v);
}

// A tile, its three flips, the tile under the last sub-palette, another tile
// under that sub-palette (the NES's 16 x 16 blocks each keep to one).
PlannedTiles repeatsSheet(const Target& target)
{
    std::vector<std::vector<int>> palettes;
    for (int p = 0; p < std::min(target.subPalettes, 2); ++p)
        palettes.push_back({0, 1 + 4 * p, 2 + 4 * p, 3 + 4 * p});
    PlannedGrid grid(6);
    grid.palettes(palettes);
    grid.add(Asymmetric).add(view(true, false)).add(view(false, true)).add(view(true, true));
    grid.add(Asymmetric, int(palettes.size()) - 1).add(Other, int(palettes.size()) - 1);
    return grid.planned();
}

struct Expected {
    const char* target;
    int tiles;
    std::vector<MapEntry> map;
};

TEST(Repeats, FlippedPlainAndCrossPaletteRepeatsAreStoredOnceWhereTheTargetAllows)
{
    const MapEntry plain{0, 0, false, false};
    const MapEntry h{0, 0, true, false};
    const MapEntry v{0, 0, false, true};
    const MapEntry hv{0, 0, true, true};
    const std::vector<Expected> cases = {
        // no flips, one sub-palette: the flips are tiles of their own, the repeat is plain
        {"gb", 5, {plain, {1, 0}, {2, 0}, {3, 0}, plain, {4, 0}}},
        {"nes", 5, {plain, {1, 0}, {2, 0}, {3, 0}, {0, 1}, {4, 1}}},
        {"pce", 5, {plain, {1, 0}, {2, 0}, {3, 0}, {0, 1}, {4, 1}}},
        {"gbc", 2, {plain, h, v, hv, {0, 1}, {1, 1}}},
        {"snes2", 2, {plain, h, v, hv, {0, 1}, {1, 1}}},
        {"snes4", 2, {plain, h, v, hv, {0, 1}, {1, 1}}},
        {"snes8", 2, {plain, h, v, hv, plain, {1, 0}}},
        {"gba4", 2, {plain, h, v, hv, {0, 1}, {1, 1}}},
        {"gba8", 2, {plain, h, v, hv, plain, {1, 0}}},
        {"md", 2, {plain, h, v, hv, {0, 1}, {1, 1}}},
        {"sms", 2, {plain, h, v, hv, {0, 1}, {1, 1}}},
        {"gg", 2, {plain, h, v, hv, {0, 1}, {1, 1}}},
        {"generic", 2, {plain, h, v, hv, {0, 1}, {1, 1}}},
    };
    for (const Expected& c : cases) {
        SCOPED_TRACE(c.target);
        const Target& target = *findTarget(c.target);
        const ArrangedTiles arranged = arrangeTiles(target, repeatsSheet(target));
        EXPECT_EQ(arranged.tileCount(), c.tiles);
        EXPECT_EQ(arranged.map, c.map);
        EXPECT_EQ(arranged.savedByFlips, target.hflip ? 3 : 0);
        EXPECT_EQ(arranged.firstAt.back(), (Point{5, 0}));
    }
}

TEST(Repeats, NoFlipsKeepsEveryFlippedViewAsATileOfItsOwn)
{
    const Target& snes = *findTarget("snes4");
    const ArrangedTiles arranged = arrangeTiles(snes, repeatsSheet(snes), {.flips = false});
    EXPECT_EQ(arranged.tileCount(), 5);
    for (const MapEntry& entry : arranged.map)
        EXPECT_FALSE(entry.hflip || entry.vflip);
    EXPECT_EQ(arranged.map[4], (MapEntry{0, 1}));
}

TEST(Repeats, ATileThatIsItsOwnMirrorIsAPlainRepeatAndStoredTilesAreTheFirstSeen)
{
    PlannedGrid grid(4);
    grid.palettes({{0, 1, 2, 3}});
    grid.add(view(true, true)).add(Mirrored).add(flipped(Mirrored, 8, 8, true, false)).add(Asymmetric);
    const ArrangedTiles arranged = arrangeTiles(*findTarget("gbc"), grid.planned());
    EXPECT_EQ(arranged.map, (std::vector<MapEntry>{{0, 0}, {1, 0}, {1, 0}, {0, 0, true, true}}));
    // The stored tile is the grid's first view of it, as it appears there.
    EXPECT_TRUE(std::equal(arranged.tiles.begin(), arranged.tiles.begin() + 64, view(true, true).begin()));
    EXPECT_EQ(arranged.firstAt, (std::vector<Point>{{0, 0}, {1, 0}}));
}

// What a tile is up to the flips allowed: the least of its views.
std::vector<std::uint8_t> canonical(const std::vector<std::uint8_t>& tile, int w, int h, bool hflip, bool vflip)
{
    std::vector<std::uint8_t> least = tile;
    for (int f = 1; f < 4; ++f)
        if ((!(f & 1) || hflip) && (!(f & 2) || vflip))
            least = std::min(least, flipped(tile, w, h, f & 1, f & 2));
    return least;
}

TEST(Repeats, TheHashedLookupFindsWhatComparingEveryTileFinds)
{
    // Small tiles of two entries: many repeats and flips among random ones.
    // Rows of 8 and 16 entries, compared a word at a time, are drawn from a
    // few patterns, each flipped at random, and differ in one entry at most.
    std::mt19937 random(7);
    for (const auto& [w, h, hflip, vflip] : {std::tuple{3, 2, true, true},
                                             {4, 4, true, false},
                                             {2, 3, false, true},
                                             {3, 3, false, false},
                                             {8, 8, true, true},
                                             {16, 8, true, false},
                                             {8, 3, false, true}}) {
        TileRepeats repeats(w, h, hflip, vflip);
        std::vector<std::vector<std::uint8_t>> patterns(20, std::vector<std::uint8_t>(std::size_t(w * h)));
        for (std::vector<std::uint8_t>& pattern : patterns)
            for (std::uint8_t& e : pattern)
                e = std::uint8_t(random() % 4);
        // Keyed by text: GCC 12 at -O3 warns wrongly of an overread in comparing vectors of bytes.
        std::set<std::string> distinct;
        for (int i = 0; i < 3000; ++i) {
            std::vector<std::uint8_t> tile(std::size_t(w * h));
            if (w % 8 == 0) {
                tile = flipped(patterns[random() % patterns.size()], w, h, random() % 2, random() % 2);
                if (random() % 3 == 0)
                    tile[random() % tile.size()] ^= 1;
            } else {
                for (std::uint8_t& e : tile)
                    e = std::uint8_t(random() % 2);
            }
            const std::vector<std::uint8_t> key = canonical(tile, w, h, hflip, vflip);
            const bool seen = !distinct.insert(std::string(key.begin(), key.end())).second;
            const TileRepeats::Placed placed = repeats.place(tile);
            ASSERT_EQ(placed.added, !seen);
            const std::span stored(repeats.stored().data() + std::size_t(placed.tile * w * h), std::size_t(w * h));
            ASSERT_EQ(flipped(stored, w, h, placed.hflip, placed.vflip), tile);
            ASSERT_TRUE((hflip || !placed.hflip) && (vflip || !placed.vflip));
        }
        EXPECT_EQ(std::size_t(repeats.count()), distinct.size());
    }
}

}  // namespace
}  // namespace palcut::core

namespace palcut::core {
namespace {

// A grid large enough to be arranged in parts on several threads: tiles
// drawn from a few hundred patterns, each flipped at random, some symmetric.
PlannedTiles largeGrid(int columns, int rows, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<std::vector<std::uint8_t>> patterns(300, std::vector<std::uint8_t>(64));
    for (std::size_t p = 0; p < patterns.size(); ++p) {
        for (std::uint8_t& e : patterns[p])
            e = std::uint8_t(random() % 4);
        if (p % 10 == 0)  // its own mirror image left to right
            for (int y = 0; y < 8; ++y)
                for (int x = 4; x < 8; ++x)
                    patterns[p][std::size_t(y * 8 + x)] = patterns[p][std::size_t(y * 8 + 7 - x)];
    }
    PlannedGrid grid(columns);
    grid.palettes({{0, 1, 2, 3}});
    for (int t = 0; t < columns * rows; ++t)
        grid.add(flipped(patterns[random() % patterns.size()], 8, 8, random() % 2, random() % 2));
    return grid.planned();
}

TEST(Repeats, ArrangingInPartsStoresAsOnePassInReadingOrderDoes)
{
    const PlannedTiles planned = largeGrid(256, 160, 3);
    for (const char* name : {"snes4", "pce", "generic"}) {
        SCOPED_TRACE(name);
        const Target& target = *findTarget(name);
        const ArrangedTiles arranged = arrangeTiles(target, planned, {.baseTile = name[0] == 's' ? 5 : 0});
        TileRepeats one(8, 8, target.hflip, target.vflip);
        std::vector<MapEntry> map;
        std::vector<Point> firstAt;
        for (std::size_t t = 0; t < planned.tilePalettes.size(); ++t) {
            const TileRepeats::Placed placed = one.place(std::span(planned.entries).subspan(t * 64, 64));
            if (placed.added)
                firstAt.push_back({int(t) % planned.columns, int(t) / planned.columns});
            map.push_back({placed.tile + arranged.options.baseTile, 0, placed.hflip, placed.vflip});
        }
        ASSERT_EQ(arranged.map, map);
        EXPECT_EQ(arranged.firstAt, firstAt);
        EXPECT_EQ(arranged.tiles, one.stored());
    }
}

TEST(Repeats, TilesAreOneFormExactlyWhenEveryByteIsTheSame)
{
    // Tiles drawn from a few patterns, a third changed in one byte anywhere,
    // the last bytes past whole words and pairs of words included.
    std::mt19937 random(11);
    for (const std::size_t size : {std::size_t{6}, std::size_t{64}, std::size_t{120}, std::size_t{256}}) {
        SCOPED_TRACE(size);
        TileForms forms(size);
        std::vector<std::vector<std::uint8_t>> patterns(30, std::vector<std::uint8_t>(size));
        for (std::vector<std::uint8_t>& pattern : patterns)
            for (std::uint8_t& e : pattern)
                e = std::uint8_t(random() % 4);
        std::vector<std::string> seen;
        for (int i = 0; i < 3000; ++i) {
            std::vector<std::uint8_t> tile = patterns[random() % patterns.size()];
            if (random() % 3 == 0)
                tile[random() % size] ^= std::uint8_t(1 + random() % 3);
            const std::string bytes(tile.begin(), tile.end());
            const auto known = std::find(seen.begin(), seen.end(), bytes);
            const TileForms::Found found = forms.find(tile.data());
            ASSERT_EQ(found.added, known == seen.end());
            ASSERT_EQ(found.form, std::uint32_t(known - seen.begin()));
            if (found.added)
                seen.push_back(bytes);
            ASSERT_EQ(std::string(forms.bytesOf(found.form), forms.bytesOf(found.form) + size), bytes);
        }
        EXPECT_EQ(forms.count(), seen.size());
    }
}

TEST(Repeats, TheFirstTileInReadingOrderThatBreaksTheTargetIsNamedWhateverPartItIsIn)
{
    // The 257th distinct tile is past gb's map; a tile with an entry its
    // sub-palette lacks comes later, or earlier.
    PlannedTiles planned = largeGrid(256, 160, 5);
    const Target& gb = *findTarget("gb");
    TileRepeats one(8, 8, false, false);
    std::size_t past = 0;
    for (std::size_t t = 0; one.count() <= 256 - 60; ++t)
        past = one.place(std::span(planned.entries).subspan(t * 64, 64)).added ? t : past;
    const auto refusal = [&](std::size_t broken) {
        PlannedTiles copy = planned;
        copy.entries[broken * 64 + 9] = 4;
        try {
            arrangeTiles(gb, copy, {.baseTile = 60});
        } catch (const TargetError& error) {
            return std::make_pair(std::string(error.what()), error.tile());
        }
        return std::make_pair(std::string("(nothing refused)"), std::optional<Point>{});
    };
    const Point pastTile{int(past) % 256, int(past) / 256};
    const auto [late, lateTile] = refusal(planned.tilePalettes.size() - 3);
    EXPECT_NE(late.find("would be stored tile 256, but gb maps tiles 0 to 255 only"), std::string::npos) << late;
    EXPECT_EQ(lateTile, pastTile);
    const auto [early, earlyTile] = refusal(past - 1);
    EXPECT_NE(early.find("uses entry 4 of sub-palette 0, which has 4 colours"), std::string::npos) << early;
    EXPECT_EQ(earlyTile, (Point{int(past - 1) % 256, int(past - 1) / 256}));
}

}  // namespace
}  // namespace palcut::core
