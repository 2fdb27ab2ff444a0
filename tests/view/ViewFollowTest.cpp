/*
 * Checks how the scroll position follows a changing frame and how it runs towards a pointer held
 * outside the view. Plain values go in and a scroll point comes out, so no window is needed. The
 * autoScrolled results equal the old scroll plus the autoScrollStep for that pointer, limited by
 * the picture's extent.
 */
#include "view/ViewFollow.h"

#include <gtest/gtest.h>

namespace palcut::view {
namespace {

TEST(FollowFrame, ScrollsJustEnoughToShowAnEdgeThatLeftTheView)
{
    const ViewRect view{100, 50, 400, 300};  // scrolled to 100, 50; shows up to 500, 350
    // Both rectangles matter: an edge causes a scroll when it was inside before and is outside
    // after. A right edge at 500 still counts as inside. A frame wholly out of view is centred
    // when it moves: 701 + 5 - 200 = 506 across, 900 + 5 - 150 = 755 down.
    const struct {
        const char* name;
        ViewRect before, after;
        Point scroll;
    } cases[] = {
        {"inside: nothing", {200, 100, 50, 50}, {201, 100, 50, 50}, {100, 50}},
        {"right edge leaves on the right", {450, 100, 50, 50}, {451, 100, 50, 50}, {101, 50}},
        {"grown past the bottom", {200, 300, 50, 50}, {200, 300, 50, 58}, {100, 58}},
        {"left edge leaves on the left", {100, 100, 50, 50}, {99, 100, 50, 50}, {99, 50}},
        {"a tile step up", {200, 50, 16, 16}, {200, 34, 16, 16}, {100, 34}},
        {"both axes", {480, 340, 20, 10}, {496, 356, 20, 10}, {116, 66}},
        {"shrinking never scrolls", {450, 100, 100, 50}, {450, 100, 99, 50}, {100, 50}},
        {"an edge already out stays out", {450, 100, 100, 50}, {451, 100, 100, 50}, {100, 50}},
        {"a frame out of view comes to the middle", {700, 900, 10, 10}, {701, 900, 10, 10}, {506, 755}},
        {"larger than the view: its corner at the view's", {-900, 0, 500, 10}, {-899, 0, 500, 10}, {-899, -145}},
        {"out of view, a key that changed nothing", {700, 900, 10, 10}, {700, 900, 10, 10}, {100, 50}},
        {"out of view, moved into it: nothing more", {506, 100, 16, 16}, {490, 100, 16, 16}, {100, 50}},
        {"an empty frame at the edge grows into view", {500, 100, 0, 0}, {500, 100, 8, 0}, {108, 50}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(followFrame(view, c.before, c.after), c.scroll) << c.name;
}

// The steps fit 2 plus half the distance past the last inside pixel, rounded down: 420 is 21 past
// 399, giving 12. Far out, the step is held at 96.
TEST(AutoScrollStep, TowardsThePointerFasterFurtherOut)
{
    EXPECT_EQ(autoScrollStep({10, 10}, 600, 400), (Point{0, 0}));
    EXPECT_EQ(autoScrollStep({0, 399}, 600, 400), (Point{0, 0}));
    EXPECT_EQ(autoScrollStep({-1, 10}, 600, 400), (Point{-2, 0}));
    EXPECT_EQ(autoScrollStep({600, 10}, 600, 400), (Point{2, 0}));
    EXPECT_EQ(autoScrollStep({10, 420}, 600, 400), (Point{0, 12}));
    EXPECT_EQ(autoScrollStep({-40, -40}, 600, 400), (Point{-22, -22}));
    EXPECT_EQ(autoScrollStep({5000, 10}, 600, 400), (Point{96, 0}));
}

TEST(AutoScrolled, StopsAtThePicturesExtent)
{
    const ViewRect view{100, 0, 600, 400};
    const Point extent{1000, 400};  // the picture ends 300 view pixels right of the view
    EXPECT_EQ(autoScrolled(view, {650, 10}, extent), (Point{127, 0}));
    // Pointer 650 is 51 past 599, a step of 27; 390 + 27 = 417 is cut to 1000 - 600 = 400.
    EXPECT_EQ(autoScrolled({390, 0, 600, 400}, {650, 10}, extent), (Point{400, 0}));
    // Already past the picture (the frame widened the area): it stays.
    EXPECT_EQ(autoScrolled({450, 0, 600, 400}, {650, 10}, extent), (Point{450, 0}));
    // Back towards the origin, never before it.
    EXPECT_EQ(autoScrolled({1, 0, 600, 400}, {-40, 10}, extent), (Point{0, 0}));
    EXPECT_EQ(autoScrolled(view, {-40, -40}, extent), (Point{78, 0}));
    EXPECT_EQ(autoScrolled(view, {300, 200}, extent), (Point{100, 0}));
}

}  // namespace
}  // namespace palcut::view
