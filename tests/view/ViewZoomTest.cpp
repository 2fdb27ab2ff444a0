/*
 * Checks the zoom levels and the mapping between picture pixels and view pixels at each of them.
 * Most checks run once per entry of ZoomLevels, so a new level is covered without editing those
 * tests, while the step and notch tables spell out neighbouring levels and need updating by hand.
 * The scroll checks build on the mapping, using toPicture to find the pixel under the pointer
 * before and after a zoom.
 */
#include "view/ViewZoom.h"

#include <gtest/gtest.h>

namespace palcut::view {
namespace {

TEST(ZoomAfter, StepsThroughTheLevelsAndStaysAtTheEnds)
{
    const struct {
        int zoom;
        ZoomStep step;
        int after;
    } cases[] = {
        {1, ZoomStep::In, 2},  {2, ZoomStep::In, 3},   {4, ZoomStep::In, 6},     {6, ZoomStep::In, 8},
        {8, ZoomStep::In, 12}, {12, ZoomStep::In, 16}, {16, ZoomStep::In, 16},   {16, ZoomStep::Out, 12},
        {3, ZoomStep::Out, 2}, {1, ZoomStep::Out, 1},  {12, ZoomStep::Reset, 1}, {1, ZoomStep::Reset, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(zoomAfter(c.zoom, c.step), c.after) << c.zoom << " step " << int(c.step);
}

// One notch is one level, not one unit of zoom: 3 goes through 4 to 6 in two notches. Large counts
// stop at the end levels.
TEST(ZoomAfter, WheelNotches)
{
    EXPECT_EQ(zoomAfterNotches(1, 3), 4);
    EXPECT_EQ(zoomAfterNotches(3, 2), 6);
    EXPECT_EQ(zoomAfterNotches(8, -2), 4);
    EXPECT_EQ(zoomAfterNotches(16, -100), 1);
    EXPECT_EQ(zoomAfterNotches(1, 100), 16);
    EXPECT_EQ(zoomAfterNotches(6, 0), 6);
}

class ViewScaleAtEveryZoom : public ::testing::TestWithParam<int> {};

TEST_P(ViewScaleAtEveryZoom, EachPixelIsAZoomWideRunOfViewPixels)
{
    const ViewScale scale(GetParam());
    const int z = GetParam();
    EXPECT_EQ(scale.margin(), z == 1 ? 0 : 1);
    // Negative pixels are included because toPicture must round down, not towards zero. At 2×
    // pixel 0 starts at view 1, so view 0 belongs to pixel -1; plain integer division of -1 by 2
    // would give 0.
    for (int p = -40; p <= 40; ++p) {
        const int v = scale.toView(p);
        EXPECT_EQ(v, scale.margin() + p * z);
        EXPECT_EQ(scale.toPicture(v), p) << p;
        EXPECT_EQ(scale.toPicture(v + z - 1), p) << p;
        EXPECT_EQ(scale.toPicture(v - 1), p - 1) << p;
    }
}

TEST_P(ViewScaleAtEveryZoom, RectanglesKeepWholePixels)
{
    const ViewScale scale(GetParam());
    const int z = GetParam();
    const int m = scale.margin();
    EXPECT_EQ(scale.toView(Rect{3, -2, 5, 1}), (ViewRect{m + 3 * z, m - 2 * z, 5 * z, z}));
    EXPECT_EQ(scale.toView(Rect{-7, 0, 0, 0}), (ViewRect{m - 7 * z, m, 0, 0}));
    // A frame grown without limit is cut at the largest view coordinate.
    const ViewRect huge = scale.toView(Rect{0, 0, 2000000000, 1});
    // The width is cut, not the left edge moved. The sum is widened so that it cannot overflow
    // int.
    EXPECT_EQ(huge.left + static_cast<long long>(huge.width), MaxViewCoordinate);
}

TEST_P(ViewScaleAtEveryZoom, ZoomingKeepsThePixelUnderThePointer)
{
    const ViewScale from(GetParam());
    for (const int to : ZoomLevels) {
        for (const int scroll : {0, 1, 37, 1000, 50000}) {
            for (const int pointer : {0, 5, 301, 599}) {
                const int under = from.toPicture(static_cast<long long>(scroll) + pointer);
                // The result may be negative and must not be clamped here: from 2× to 1× with
                // scroll 0 and pointer 599, pixel 299 stays put only at scroll -300.
                const int after = scrollKeepingPoint(scroll, pointer, from, ViewScale(to));
                EXPECT_EQ(ViewScale(to).toPicture(static_cast<long long>(after) + pointer), under)
                    << GetParam() << " to " << to << " scroll " << scroll << " pointer " << pointer;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, ViewScaleAtEveryZoom, ::testing::ValuesIn(ZoomLevels));

// The test above accepts any spot inside the right pixel; these pin the exact offset.
TEST(ScrollKeepingPoint, KeepsThePlaceWithinThePixel)
{
    // Pixel 150 at 1× under the pointer at 50: at 2× it begins at 1 + 300.
    EXPECT_EQ(scrollKeepingPoint(100, 50, ViewScale(1), ViewScale(2)), 251);
    // Three quarters into pixel 10 at 4× (view 1 + 40 + 3) stays three quarters in at 8×.
    EXPECT_EQ(scrollKeepingPoint(0, 44, ViewScale(4), ViewScale(8)), 1 + 80 + 6 - 44);
    // Back to 1×: the pixel's own coordinate.
    EXPECT_EQ(scrollKeepingPoint(251, 50, ViewScale(2), ViewScale(1)), 100);
}

}  // namespace
}  // namespace palcut::view
