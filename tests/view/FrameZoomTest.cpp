#include "view/FrameZoom.h"

#include <gtest/gtest.h>

namespace palcut::view {
namespace {

TEST(ZoomToFrame, LargestLevelThatFitsWithTheBorderAndCentred)
{
    const struct {
        Rect frame;
        int width;
        int height;
        ZoomedView expected;
    } cases[] = {
        // 40 × 33 in 600 × 400: 12× (396 + the border's 2 rows); the frame's
        // view rectangle [1897, 2377) × [769, 1165) in the middle.
        {{158, 64, 40, 33}, 600, 400, {12, {1837, 767}}},
        // A tile at the corner: 16×, and a scroll before the start that the
        // scroll bars take as 0.
        {{0, 0, 16, 16}, 600, 400, {16, {-171, -71}}},
        {{5, 7, 1, 1}, 600, 400, {16, {1 + 80 - 292, 1 + 112 - 192}}},
        // 2 × 99 + 2 fits 200 exactly; 2 × 100 does not, for the border.
        {{0, 0, 99, 10}, 200, 400, {2, {1 - 1, 1 - 190}}},
        {{0, 0, 100, 10}, 200, 400, {1, {-50, -195}}},
        // Larger than the area even at 1×: 1×, centred all the same.
        {{10, 10, 1000, 20}, 600, 400, {1, {210, -180}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(zoomToFrame(c.frame, c.width, c.height), c.expected)
            << c.frame.left << "," << c.frame.top << " " << c.frame.width << " × " << c.frame.height;
}

TEST(ZoomToFrame, NothingToZoomToWithoutPixels)
{
    EXPECT_EQ(zoomToFrame({5, 5, 0, 3}, 600, 400), std::nullopt);
    EXPECT_EQ(zoomToFrame({5, 5, 3, 0}, 600, 400), std::nullopt);
}

TEST(KeyZoomAnchor, TheFramesCentreWhileTheFrameIsInView)
{
    const ViewRect view{100, 50, 400, 300};
    const struct {
        ViewRect frame;
        Point anchor;
    } cases[] = {
        {{200, 100, 40, 20}, {120, 60}},
        // Partly in view: the point of the area nearest the frame's centre.
        {{60, 100, 60, 20}, {0, 60}},
        {{0, 0, 2000, 2000}, {399, 299}},
        // Out of view, touching it, or without pixels: the area's centre.
        {{1000, 100, 40, 20}, {199, 149}},
        {{500, 100, 10, 10}, {199, 149}},
        {{200, 100, 0, 20}, {199, 149}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(keyZoomAnchor(view, c.frame), c.anchor) << c.frame.left << "," << c.frame.top;
}

// Zooming in with the keys step by step up to 16× about the anchor: the frame
// never leaves the view.
TEST(KeyZoomAnchor, ZoomingInKeepsTheFrameInView)
{
    const Rect frame{158, 64, 40, 33};
    for (const Point start : {Point{0, 0}, Point{100, 20}, Point{150, 50}}) {
        ViewRect view{start.x, start.y, 600, 400};
        for (std::size_t i = 1; i < ZoomLevels.size(); ++i) {
            const ViewScale from(ZoomLevels[i - 1]);
            const ViewScale to(ZoomLevels[i]);
            const Point anchor = keyZoomAnchor(view, from.toView(frame));
            view.left = scrollKeepingPoint(view.left, anchor.x, from, to);
            view.top = scrollKeepingPoint(view.top, anchor.y, from, to);
            const ViewRect after = to.toView(frame);
            EXPECT_TRUE(after.left < view.left + view.width && after.left + after.width > view.left &&
                        after.top < view.top + view.height && after.top + after.height > view.top)
                << "at " << to.zoom() << "× from " << start.x << "," << start.y;
        }
    }
}

}  // namespace
}  // namespace palcut::view
