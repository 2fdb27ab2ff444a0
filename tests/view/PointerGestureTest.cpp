#include "view/PointerGesture.h"

#include <gtest/gtest.h>

namespace palcut::view {
namespace {

constexpr int Left = 1;
constexpr int Right = 2;

TEST(PointerGesture, BandSpansFromItsAnchor)
{
    PointerGesture gesture;
    EXPECT_TRUE(gesture.idle());
    EXPECT_EQ(gesture.follow({5, 5}, {0, 0, 3, 3}, nullptr), std::nullopt);

    gesture.pressPicture({50, 40}, Left);
    ASSERT_NE(gesture.band(), nullptr);
    EXPECT_TRUE(gesture.begunBy(Left));
    EXPECT_FALSE(gesture.begunBy(Right));
    EXPECT_EQ(gesture.follow({50, 40}, {0, 50, 0, 0}, nullptr), (Rect{50, 40, 1, 1}));
    EXPECT_EQ(gesture.follow({45, 42}, {50, 40, 1, 1}, nullptr), (Rect{45, 40, 6, 3}));
    // Every move reports the band's frame, also one that leaves it as it is.
    EXPECT_EQ(gesture.follow({45, 42}, {45, 40, 6, 3}, nullptr), (Rect{45, 40, 6, 3}));
    // Over a tile grid, whole tiles from the anchor's to the pointer's.
    const TileLayout spaced{16, 8, {8, 4}, {2, 1}};
    gesture.pressPicture({10, 5}, Left);
    EXPECT_EQ(gesture.follow({30, 14}, {}, &spaced), (Rect{8, 4, 34, 17}));

    gesture.end();
    EXPECT_TRUE(gesture.idle());
    EXPECT_FALSE(gesture.begunBy(Left));
}

TEST(PointerGesture, DragKeepsTheGrabbedPointUnderThePointer)
{
    PointerGesture gesture;
    const Rect frame{10, 10, 20, 15};
    gesture.pressFrame({4, 3}, Right);
    ASSERT_NE(gesture.drag(), nullptr);
    EXPECT_TRUE(gesture.begunBy(Right));
    EXPECT_FALSE(gesture.drag()->moved);

    // Still over the grabbed point: the frame stays and has not moved.
    EXPECT_EQ(gesture.follow({14, 13}, frame, nullptr), std::nullopt);
    EXPECT_FALSE(gesture.drag()->moved);
    // The tile grid does not snap a drag.
    const TileLayout tiles{};
    EXPECT_EQ(gesture.follow({60, 33}, frame, &tiles), (Rect{56, 30, 20, 15}));
    EXPECT_TRUE(gesture.drag()->moved);
    EXPECT_EQ(gesture.follow({0, -7}, {56, 30, 20, 15}, nullptr), (Rect{-4, -10, 20, 15}));

    // An analysis where the frame now lies: not moved since.
    gesture.analysed();
    EXPECT_FALSE(gesture.drag()->moved);
    EXPECT_EQ(gesture.drag()->grab, (Point{4, 3}));
}

TEST(PointerGesture, APressDuringOneBeginsAnother)
{
    PointerGesture gesture;
    gesture.pressPicture({10, 10}, Left);
    gesture.pressPicture({20, 20}, Right);
    EXPECT_EQ(gesture.band()->anchor, (Point{20, 20}));
    EXPECT_FALSE(gesture.begunBy(Left));
    EXPECT_TRUE(gesture.begunBy(Right));

    gesture.pressFrame({1, 2}, Left);
    EXPECT_EQ(gesture.band(), nullptr);
    EXPECT_TRUE(gesture.begunBy(Left));
    gesture.pressPicture({3, 4}, Left);
    EXPECT_EQ(gesture.drag(), nullptr);
    // An analysis during a band changes nothing of it.
    gesture.analysed();
    EXPECT_EQ(gesture.band()->anchor, (Point{3, 4}));
}

}  // namespace
}  // namespace palcut::view
