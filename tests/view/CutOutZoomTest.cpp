#include "view/CutOutZoom.h"

#include <gtest/gtest.h>

namespace palcut::view {
namespace {

TEST(CutOutZoom, LargestWholeZoomAtWhichTheCutOutFits)
{
    const struct {
        int viewZoom;
        int width;
        int height;
        int zoom;
    } cases[] = {
        // In an area of 200 × 150.
        {16, 16, 16, 9},  // a tile at 16× shows whole
        {4, 101, 50, 1},  // a 101-pixel frame at 4× too
        {2, 50, 50, 2},  // never larger than the picture's zoom
        {8, 200, 150, 1},  // fits the area exactly
        {1, 10, 10, 1},  // at 1× nothing changes
        {1, 300, 10, 1},  {8, 300, 10, 8},  // too wide even at 1×: the picture's zoom, cut off
        {8, 10, 151, 8},  {8, 0, 5, 8},  // nothing to show
    };
    for (const auto& c : cases)
        EXPECT_EQ(cutOutZoom(c.viewZoom, c.width, c.height, 200, 150), c.zoom)
            << c.width << " × " << c.height << " at " << c.viewZoom;
}

}  // namespace
}  // namespace palcut::view
