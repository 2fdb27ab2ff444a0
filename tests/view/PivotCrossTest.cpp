#include "view/PivotCross.h"

#include <gtest/gtest.h>

namespace palcut::view {
namespace {

TEST(PivotAt, TakesTheNearestHalfPixelInsideTheRegion)
{
    const Rect region{10, 20, 16, 8};
    const struct {
        double x, y;
        std::optional<core::Pivot> pivot;
    } cases[] = {
        {10.0, 20.0, core::Pivot{0, 0}},  // the top-left corner
        {18.1, 28.2, core::Pivot{0.5F, 1}},  // near the bottom centre
        {10.7, 20.3, core::Pivot{0.03125F, 0.0625F}},  // the first pixel's centre
        {26.2, 27.9, core::Pivot{1, 1}},  // the bottom-right corner, a hair outside
        {9.7, 24.0, std::nullopt},  // left of the region
        {18.0, 28.3, std::nullopt},  // below it
    };
    for (const auto& c : cases)
        EXPECT_EQ(pivotAt(region, c.x, c.y), c.pivot) << c.x << ", " << c.y;
}

TEST(PivotCross, CentresOnTheDevicePixelAtThePivotAtAnyScale)
{
    const Rect region{2, 1, 4, 2};
    const struct {
        int zoom;
        double ratio;
        core::Pivot pivot;
        long long x, y;  // the device pixel the arms cross at
    } cases[] = {
        {4, 1.0, {0.125F, 0.25F}, 10, 6},  // the first pixel's centre: its block's middle
        {4, 1.0, {0.5F, 0.5F}, 16, 8},  // a corner inside: the pixel right below it
        // On the edges: off the border's line, just outside the framed
        // pixels from 2× on, on them at 1×.
        {4, 1.0, {0.5F, 1}, 16, 11},
        {3, 2.0, {0, 0}, 12, 6},
        {3, 2.0, {1, 1}, 35, 17},
        {1, 1.0, {0, 1}, 1, 3},
    };
    for (const auto& c : cases) {
        const PivotCross cross = pivotCross(region, c.pivot, DeviceScale(c.zoom, c.ratio), 3);
        EXPECT_EQ(cross.dark[0], (DeviceRect{c.x - 3, c.y, 7, 1}));
        EXPECT_EQ(cross.dark[1], (DeviceRect{c.x, c.y - 3, 1, 7}));
        // The light plus rims the dark one by a pixel on every side.
        EXPECT_EQ(cross.light[0], (DeviceRect{c.x - 4, c.y - 1, 9, 3}));
        EXPECT_EQ(cross.light[1], (DeviceRect{c.x - 1, c.y - 4, 3, 9}));
    }
}

}  // namespace
}  // namespace palcut::view
