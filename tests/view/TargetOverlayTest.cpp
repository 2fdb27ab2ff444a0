#include "view/TargetOverlay.h"

#include "CoveredPixels.h"

#include <gtest/gtest.h>

namespace palcut::view {
namespace {

using core::TileMark;

constexpr DeviceRect Everywhere{-1000, -1000, 100000, 100000};
constexpr LabelFont Font{6, 8, 1};  // labels of one digit: 8 x 10

// 3 x 2 tiles of 8 x 8 from picture pixel (4, 2).
TargetMarks grid()
{
    return {.origin = {4, 2},
            .columns = 3,
            .rows = 2,
            .palettes = {0, 1, 2, 3, 4, 123},
            .marks = {TileMark::First, TileMark::Repeat, TileMark::FlippedRepeat, TileMark::First,
                      TileMark::FlippedRepeat, TileMark::Repeat}};
}

TEST(TargetOverlay, LabelsEachTileWithItsSubPaletteWhereTheLabelFits)
{
    // At 1 x a tile's 8 device pixels hold no label; at 2 x 16 hold one of
    // one digit (8 wide), not one of three (20).
    EXPECT_TRUE(targetOverlay(grid(), DeviceScale(1, 1.0), Everywhere, Font, 2).labels.empty());
    std::vector<std::size_t> numbers;
    for (const RegionLabel& label : targetOverlay(grid(), DeviceScale(2, 1.0), Everywhere, Font, 2).labels)
        numbers.push_back(label.number);
    EXPECT_EQ(numbers, (std::vector<std::size_t>{0, 1, 2, 3, 4}));

    const TargetOverlay overlay = targetOverlay(grid(), DeviceScale(4, 1.0), Everywhere, Font, 2);
    ASSERT_EQ(overlay.labels.size(), 6u);
    // In the top-left corner of each tile's block, reading order.
    EXPECT_EQ(overlay.labels[0], (RegionLabel{{16, 8, 8, 10}, 0}));
    EXPECT_EQ(overlay.labels[4], (RegionLabel{{48, 40, 8, 10}, 4}));
    EXPECT_EQ(overlay.labels[5], (RegionLabel{{80, 40, 20, 10}, 123}));
}

TEST(TargetOverlay, MarksRepeatsInTheBottomRightCornerByKind)
{
    const TargetOverlay overlay = targetOverlay(grid(), DeviceScale(4, 1.0), Everywhere, Font, 2);
    // Blocks of 32: squares of 8.
    EXPECT_EQ(overlay.repeats, (std::vector<DeviceRect>{{72, 32, 8, 8}, {104, 64, 8, 8}}));
    EXPECT_EQ(overlay.flippedRepeats, (std::vector<DeviceRect>{{104, 32, 8, 8}, {72, 64, 8, 8}}));
    // However small the block, a mark stays 2 device pixels.
    EXPECT_EQ(targetOverlay(grid(), DeviceScale(1, 1.0), Everywhere, Font, 2).repeats.front(),
              (DeviceRect{18, 8, 2, 2}));
}

TEST(TargetOverlay, OnlyTheTilesThatMeetThePaintedPart)
{
    // At 4 x, device pixels 80 to 111 across, rows 0 to 39: the third tile of
    // row 0 (blocks 80-111 by 8-39) and none of row 1 (from row 40).
    const TargetOverlay overlay = targetOverlay(grid(), DeviceScale(4, 1.0), {80, 0, 32, 40}, Font, 2);
    ASSERT_EQ(overlay.labels.size(), 1u);
    EXPECT_EQ(overlay.labels[0].number, 2u);
    EXPECT_TRUE(overlay.repeats.empty());
    EXPECT_EQ(overlay.flippedRepeats.size(), 1u);
    EXPECT_TRUE(targetOverlay(grid(), DeviceScale(4, 1.0), {0, 0, 16, 100}, Font, 2).labels.empty());
}

TEST(TargetOverlay, RingsTheBrokenTileInsideItsBlock)
{
    TargetMarks marks = grid();
    marks.broken = core::Point{1, 1};
    for (const double ratio : {1.0, 1.5, 2.0}) {
        const DeviceScale scale(4, ratio);
        const DeviceRect block = scale.blockOf({12, 10, 8, 8});
        std::set<Pixel> ring;
        for (long long y = block.top; y < block.bottom(); ++y)
            for (long long x = block.left; x < block.right(); ++x)
                if (x < block.left + 3 || x >= block.right() - 3 || y < block.top + 3 || y >= block.bottom() - 3)
                    ring.insert({x, y});
        EXPECT_EQ(covered(targetOverlay(marks, scale, Everywhere, Font, 3).broken), ring) << ratio;
    }
    // Not where it is not painted; and shown also without a conversion.
    EXPECT_TRUE(targetOverlay(marks, DeviceScale(4, 1.0), {0, 0, 40, 40}, Font, 3).broken.empty());
    const TargetMarks alone{.origin = {4, 2}, .broken = core::Point{0, 0}};
    EXPECT_EQ(covered(targetOverlay(alone, DeviceScale(1, 1.0), Everywhere, Font, 2).broken).size(), 8u * 8 - 4 * 4);
}

TEST(TargetOverlay, MarksComeFromTheConversionsMap)
{
    core::TileConversion conversion;
    core::ArrangedTiles& arranged = conversion.arranged;
    arranged.columns = 3;
    arranged.rows = 1;
    arranged.options.baseTile = 5;
    arranged.firstAt = {{0, 0}, {2, 0}};
    arranged.map = {{5, 1, false, false}, {5, 3, true, false}, {6, 0, false, false}};
    const core::Target& target = *core::findTarget("md");
    const TargetMarks marks = targetMarks(target, {16, 8}, &conversion, std::nullopt);
    EXPECT_EQ(marks.origin, (core::Point{16, 8}));
    EXPECT_EQ((std::vector<int>{marks.columns, marks.rows}), (std::vector<int>{3, 1}));
    EXPECT_EQ(marks.palettes, (std::vector<int>{1, 3, 0}));
    EXPECT_EQ(marks.marks, (std::vector<TileMark>{TileMark::First, TileMark::FlippedRepeat, TileMark::First}));
    const TargetMarks failed = targetMarks(target, {16, 8}, nullptr, core::Point{2, 0});
    EXPECT_EQ(failed.columns, 0);
    EXPECT_EQ(failed.broken, (core::Point{2, 0}));
}

}  // namespace
}  // namespace palcut::view
