/*
 * Checks how a frame follows a tile grid: bands of whole tiles, steps by a tile, and the choice
 * between pixel steps, tile steps, snapping and emptying when a key is pressed. Tiles repeat every
 * size plus spacing, counted from the offset and continued before it, so negative positions belong
 * to tiles as well. A frame over n tiles is n tile sizes and n - 1 gaps wide. The last test covers
 * which layouts are valid and how many whole tiles fit a picture.
 */
#include "view/TileSnap.h"

#include <gtest/gtest.h>

namespace palcut::view {
namespace {

const TileLayout Plain{};  // 16 × 16, no offset, no spacing
// Tiles 16 × 8 from (8, 4), 2 pixels apart across and 1 down: steps of 18 and 9.
const TileLayout Spaced{16, 8, {8, 4}, {2, 1}};

TEST(TileBand, CoversWholeTilesFromTheAnchorsTileToThePointers)
{
    // Tile numbers must round down, not towards zero: with 16 pixel tiles, -1 belongs to the tile
    // at -16. For the band over two spaced tiles, (10 - 8) / 18 is column 0 and (30 - 8) / 18
    // column 1, so the width is 18 + 16 = 34. Pixels 24 and 25 are the gap after the tile at 8,
    // and count with it.
    const struct {
        const char* name;
        TileLayout layout;
        Point anchor, to;
        Rect frame;
    } cases[] = {
        {"one pixel gives its tile", Plain, {5, 5}, {5, 5}, {0, 0, 16, 16}},
        {"down and right", Plain, {5, 5}, {40, 20}, {0, 0, 48, 32}},
        {"up and left: the same tiles", Plain, {40, 20}, {5, 5}, {0, 0, 48, 32}},
        {"tile edges", Plain, {15, 16}, {16, 31}, {0, 16, 32, 16}},
        {"left of and above the picture", Plain, {-1, -1}, {3, 3}, {-16, -16, 32, 32}},
        {"far left", Plain, {-17, 0}, {-16, 0}, {-32, 0, 32, 16}},
        {"first tile at the offset", Spaced, {8, 4}, {8, 4}, {8, 4, 16, 8}},
        {"a gap belongs to the tile before it", Spaced, {25, 12}, {24, 12}, {8, 4, 16, 8}},
        {"next tile after the gap", Spaced, {26, 13}, {26, 13}, {26, 13, 16, 8}},
        {"two tiles take the gap between", Spaced, {10, 5}, {30, 14}, {8, 4, 34, 17}},
        {"before the offset: a tile the grid lacks", Spaced, {7, 3}, {7, 3}, {-10, -5, 16, 8}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tileBand(c.layout, c.anchor, c.to), c.frame) << c.name;
}

TEST(TileStep, MovesAndResizesByTileSteps)
{
    // A step is size plus spacing, 18 across and 9 down. Growing from 16 to 34 takes in the gap
    // and one more tile, and shrinking takes the same off again; 16 - 18 would be negative and
    // stops at 0.
    const struct {
        Rect before;
        ArrowKey key;
        bool ctrl;
        Rect after;
    } cases[] = {
        {{8, 4, 16, 8}, ArrowKey::Right, false, {26, 4, 16, 8}},
        {{8, 4, 16, 8}, ArrowKey::Left, false, {-10, 4, 16, 8}},
        {{8, 4, 16, 8}, ArrowKey::Down, false, {8, 13, 16, 8}},
        {{8, 4, 16, 8}, ArrowKey::Up, false, {8, -5, 16, 8}},
        {{8, 4, 16, 8}, ArrowKey::Right, true, {8, 4, 34, 8}},
        {{8, 4, 16, 8}, ArrowKey::Down, true, {8, 4, 16, 17}},
        {{8, 4, 34, 17}, ArrowKey::Left, true, {8, 4, 16, 17}},
        {{8, 4, 34, 17}, ArrowKey::Up, true, {8, 4, 34, 8}},
        {{8, 4, 16, 8}, ArrowKey::Left, true, {8, 4, 0, 8}},  // one tile less than none: none
        {{8, 4, 0, 0}, ArrowKey::Up, true, {8, 4, 0, 0}},
        {{8, 4, 16, 8}, ArrowKey::None, false, {8, 4, 16, 8}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tileStep(c.before, c.key, c.ctrl, Spaced), c.after) << "key " << int(c.key) << " ctrl " << c.ctrl;
}

TEST(FrameAfterKey, EscapeShiftAndTheGrid)
{
    // Lies exactly on a tile of the plain grid, so the Shift cases step at once and do not snap
    // first.
    const Rect frame{32, 16, 16, 16};
    const struct {
        const char* name;
        // The values in braces are the arrow, then Escape, Ctrl and Shift.
        FrameKeyPress key;
        bool grid;
        Rect after;
    } cases[] = {
        {"escape empties the frame where it is", {ArrowKey::None, true, false, false}, false, {32, 16, 0, 0}},
        {"escape with the grid too", {ArrowKey::None, true, false, false}, true, {32, 16, 0, 0}},
        {"shift without the grid is ignored", {ArrowKey::Right, false, false, true}, false, {33, 16, 16, 16}},
        {"ctrl shift without the grid", {ArrowKey::Right, false, true, true}, false, {32, 16, 17, 16}},
        {"shift with the grid steps a tile", {ArrowKey::Right, false, false, true}, true, {48, 16, 16, 16}},
        {"ctrl shift with the grid adds a tile", {ArrowKey::Down, false, true, true}, true, {32, 16, 16, 32}},
        {"plain arrows with the grid: one pixel", {ArrowKey::Left, false, false, false}, true, {31, 16, 16, 16}},
        {"ctrl with the grid: one pixel", {ArrowKey::Left, false, true, false}, true, {32, 16, 15, 16}},
        {"other keys", {ArrowKey::None, false, true, true}, true, frame},
    };
    // A null layout means that the grid is off; Shift then has no effect and the arrows go by
    // single pixels.
    for (const auto& c : cases)
        EXPECT_EQ(frameAfterKey(frame, c.key, c.grid ? &Plain : nullptr), c.after) << c.name;
}

TEST(FrameAfterKey, ShiftFromAFrameOffTheGridFirstSnapsIt)
{
    // Snapping takes each tile that holds one of the frame's pixels. The frame at 30 with width 10
    // covers 30 to 39, which is in the tiles at 16 and 32, so it becomes 32 wide from 16. A frame
    // without pixels has none to go by and takes the tile of its corner.
    const struct {
        const char* name;
        Rect before;
        TileLayout layout;
        Rect snapped;
    } cases[] = {
        {"onto the tiles that hold its pixels", {30, 20, 10, 5}, Plain, {16, 16, 32, 16}},
        {"an empty frame onto the tile of its corner", {40, 3, 0, 0}, Plain, {32, 0, 16, 16}},
        {"spaced tiles", {9, 5, 20, 3}, Spaced, {8, 4, 34, 8}},
        {"left of the grid's offset", {-3, 0, 2, 2}, Spaced, {-10, -5, 16, 8}},
    };
    for (const auto& c : cases) {
        // One key moves and the other grows the frame, in different directions, yet both must give
        // the same first result: the first press only snaps, and its arrow is not applied.
        for (const FrameKeyPress key :
             {FrameKeyPress{ArrowKey::Right, false, false, true}, FrameKeyPress{ArrowKey::Down, false, true, true}}) {
            const Rect snapped = frameAfterKey(c.before, key, &c.layout);
            EXPECT_EQ(snapped, c.snapped) << c.name;
            // Once on the grid, the same key steps by a tile.
            EXPECT_EQ(frameAfterKey(snapped, key, &c.layout), tileStep(snapped, key.arrow, key.ctrl, c.layout))
                << c.name;
        }
    }
    // Without Shift the arrows keep to pixels.
    EXPECT_EQ(frameAfterKey({30, 20, 10, 5}, {ArrowKey::Right, false, false, false}, &Plain), (Rect{31, 20, 10, 5}));
}

TEST(TileLayout, ValidAndItsGrid)
{
    EXPECT_TRUE(Plain.valid());
    EXPECT_TRUE(Spaced.valid());
    // A tile needs a size above zero, and neither offset nor spacing may be negative; each of
    // these layouts breaks one of the rules.
    EXPECT_FALSE((TileLayout{0, 16, {}, {}}.valid()));
    EXPECT_FALSE((TileLayout{16, 16, {-1, 0}, {}}.valid()));
    EXPECT_FALSE((TileLayout{16, 16, {}, {0, -1}}.valid()));
    // Over 59 × 30: columns at 8, 26 (44 would end past 59); rows at 4, 13, 22 (ends at 30).
    const TileGrid grid = Spaced.over(59, 30);
    // The second column ends at 26 + 16 = 42. The third row ends exactly on the picture's edge and
    // still counts.
    EXPECT_EQ(grid.columns(), 2);
    EXPECT_EQ(grid.rows(), 3);
    // The row comes first, then the column: 8 + 18 = 26 across and 4 + 2 * 9 = 22 down.
    EXPECT_EQ(grid.tile(2, 1), (Rect{26, 22, 16, 8}));
}

}  // namespace
}  // namespace palcut::view
