#include "view/DeviceScale.h"
#include "view/FloorDiv.h"
#include "view/ViewZoom.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <utility>

namespace palcut::view {
namespace {

// The screen scales a desktop offers, in quarters: every one is exact in binary.
constexpr int Quarters[] = {4, 5, 6, 7, 8};

// Qt's own rounding, in whole numbers: view coordinate v begins at device
// pixel v × quarters / 4 rounded half up.
long long qtEdge(long long v, int quarters)
{
    return floorDiv(v * quarters + 2, 4);
}

// The picture pixel drawn on device pixel n of the surface, from Qt's rounding
// alone: the view pixel whose device pixels hold n, then the picture pixel
// that covers that view pixel.
long long drawnOn(long long n, int quarters, int zoom, long long origin)
{
    long long v = floorDiv(n * 4, quarters);
    while (qtEdge(v, quarters) > n)
        --v;
    while (qtEdge(v + 1, quarters) <= n)
        ++v;
    return floorDiv(v - origin, zoom);
}

// For every device pixel of a band around the surface's origin and around the
// picture's, at every screen scale and zoom and several places of the picture
// (scrolled ones among them): the drawing puts the pixel Qt's rounding gives
// there, and every pointer position inside the device pixel hits that pixel,
// also counted from a frame's corner.
TEST(DeviceScale, ThePixelUnderThePointerIsThePixelDrawnThere)
{
    const long long origins[] = {0, 1, 3, 194, -1001, -40003};
    const int frameLefts[] = {0, 5, -7};
    const double within[] = {0.0, 0.25, 0.5, 0.75, 0.999};
    long long checked = 0;
    for (const int quarters : Quarters) {
        const double ratio = quarters / 4.0;
        for (const int zoom : ZoomLevels) {
            for (const long long origin : origins) {
                const DeviceAxis axis(zoom, ratio, origin);
                std::string wrong;
                auto check = [&](long long n) {
                    const long long drawn = drawnOn(n, quarters, zoom, origin);
                    if (axis.pixelAt(n - axis.start()) != drawn && wrong.empty())
                        wrong = "drawing at device " + std::to_string(n);
                    for (const double part : within) {
                        const double position = (double(n) + part) / ratio;
                        // As Qt computes it, and mapped into a widget and back.
                        const double mapped = (position - 173) + 173;
                        if ((axis.pixelUnder(position) != drawn || axis.pixelUnder(mapped) != drawn) && wrong.empty())
                            wrong = "pointer at " + std::to_string(position);
                        for (const int left : frameLefts) {
                            const DeviceAxis frame(zoom, ratio, origin + left * zoom);
                            if (frame.pixelUnder(position) != drawn - left && wrong.empty())
                                wrong = "frame at " + std::to_string(left) + ", pointer at " + std::to_string(position);
                        }
                        ++checked;
                    }
                };
                for (long long n = -50; n < 400; ++n)
                    check(n);
                for (long long n = axis.start() - 200; n < axis.start() + 200; ++n)
                    check(n);
                // Qt Test's pointers lie on whole view pixels.
                for (long long v = -40; v < 300; ++v)
                    if (axis.pixelUnder(double(v)) != drawnOn(floorDiv(v * quarters, 4), quarters, zoom, origin) &&
                        wrong.empty())
                        wrong = "pointer at view pixel " + std::to_string(v);
                EXPECT_EQ(wrong, "") << zoom << "x at " << ratio << ", picture at " << origin;
            }
        }
    }
    EXPECT_GT(checked, 1000000);
}

// The places that read as the neighbouring pixel when the pointer was rounded
// to whole view pixels: the right half of a pixel at 1× on a screen scaled by
// 2, and the last device column of a pixel at 2×.
TEST(DeviceScale, PointerInTheLastDeviceColumnsOfAPixel)
{
    const struct {
        int zoom;
        double ratio;
        long long origin;
        double pointer;
        long long pixel;
    } cases[] = {
        {1, 2.0, 0, 95.5, 95},
        {1, 2.0, 193, 193 + 95.5, 95},
        {2, 2.0, 0, 2 * 7 + 1.5, 7},
        {2, 2.0, 1, 1 + 2 * 7 + 1.5, 7},
        {1, 2.0, 0, 95.0, 95},
        // On fractional scales a view pixel's device pixels are not those
        // its whole coordinates would suggest.
        {1, 1.5, 0, 1.0, 0},
        {1, 1.25, 0, 2.2, 1},
        {3, 1.25, 0, 3.1, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DeviceAxis(c.zoom, c.ratio, c.origin).pixelUnder(c.pointer), c.pixel)
            << c.zoom << "x at " << c.ratio << ", pointer at " << c.pointer;
}

TEST(DeviceScale, BlocksOfWholeDevicePixelsThatTouch)
{
    for (const double ratio : {1.0, 1.25, 1.5, 1.75, 2.0, 1.1, 3.0}) {
        for (const int zoom : ZoomLevels) {
            for (const long long origin : {0LL, 3LL, -77LL}) {
                const DeviceAxis axis(zoom, ratio, origin);
                EXPECT_EQ(axis.edge(0), 0);
                for (long long p = -60; p <= 60; ++p) {
                    const long long width = axis.edge(p + 1) - axis.edge(p);
                    // Never thinner than the zoom's share of device pixels rounds to.
                    EXPECT_GE(width, static_cast<long long>(zoom * ratio)) << zoom << "x at " << ratio;
                    EXPECT_LE(width, static_cast<long long>(zoom * ratio) + 1) << zoom << "x at " << ratio;
                }
                for (long long d = -300; d <= 300; ++d) {
                    const long long p = axis.pixelAt(d);
                    ASSERT_LE(axis.edge(p), d) << zoom << "x at " << ratio << " device " << d;
                    ASSERT_GT(axis.edge(p + 1), d) << zoom << "x at " << ratio << " device " << d;
                    ASSERT_EQ(axis.pixelUnder((double(axis.start() + d) + 0.5) / ratio), p);
                }
            }
        }
    }
}

TEST(DeviceScale, WholeRatiosGiveEqualSquares)
{
    const DeviceScale scale(8, 2.0);
    EXPECT_EQ(scale.blockOf(Rect{-3, 2, 4, 1}), (DeviceRect{-48, 32, 64, 16}));
    EXPECT_EQ(scale.x().pixelAt(-1), -1);
    EXPECT_EQ(scale.x().pixelAt(15), 0);
    EXPECT_EQ(scale.x().pixelAt(16), 1);
}

TEST(DeviceScale, TheBlocksFollowThePicturesPlaceOnTheSurface)
{
    // At 1× on a 1.5 screen pixels are 2, 1, 2, 1 … device pixels wide from
    // an even view coordinate, and 1, 2, 1, 2 … from an odd one.
    const DeviceScale scale(1, 1.5, {0, 1});
    EXPECT_EQ(scale.x().start(), 0);
    EXPECT_EQ(scale.y().start(), 2);
    EXPECT_EQ(scale.blockOf(Rect{0, 0, 4, 4}), (DeviceRect{0, 0, 6, 6}));
    for (const auto& [p, x, y] : {std::tuple{1, 2, 1}, {2, 3, 3}, {3, 5, 4}})
        EXPECT_EQ((std::pair{scale.x().edge(p), scale.y().edge(p)}), (std::pair<long long, long long>{x, y})) << p;
    EXPECT_EQ(scale.pixelUnder(1.0, 1.0 + 1.0), (Point{0, 1}));
}

}  // namespace
}  // namespace palcut::view
