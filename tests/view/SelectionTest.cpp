/*
 * Checks the arithmetic of the selection frame: spanning it between two pixels, moving and
 * resizing it with the arrow keys, and dragging it. Each call takes the present frame or points
 * and returns the new value, so a series of key presses is made by feeding each result into the
 * next call. A frame holds the pixels from left to left + width - 1, and likewise downwards. Its
 * position may be negative, but its size stops at zero.
 */
#include "view/Selection.h"

#include <gtest/gtest.h>

namespace palcut::view {
namespace {

// The frame the window starts with: empty, at picture position (0, 50).
constexpr Rect Initial{0, 50, 0, 0};

TEST(SetSelection, SpansFromAnchorToPoint)
{
    // Both end pixels count, so a side is the distance plus one: from 5 to -20 is 25 apart and
    // gives width 26. The smaller coordinate becomes left or top, whichever way the pointer went.
    const struct {
        Point anchor, to;
        Rect frame;
    } cases[] = {
        {{50, 40}, {45, 42}, {45, 40, 6, 3}},      {{50, 40}, {50, 40}, {50, 40, 1, 1}},
        {{130, 60}, {139, 69}, {130, 60, 10, 10}}, {{10, 10}, {0, 0}, {0, 0, 11, 11}},
        {{5, 7}, {-20, -3}, {-20, -3, 26, 11}},    {{-8, -9}, {-2, -1}, {-8, -9, 7, 9}},
        {{0, 0}, {4095, 0}, {0, 0, 4096, 1}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(setSelection(c.anchor, c.to), c.frame)
            << "(" << c.anchor.x << "," << c.anchor.y << ") to (" << c.to.x << "," << c.to.y << ")";
}

TEST(SetSelection, BothEndPixelsLieInsideAtOppositeCorners)
{
    const Point anchor{50, 40};
    // The points lie left and below, right and above, left and far below, and on the anchor
    // itself.
    for (const Point to : {Point{45, 42}, Point{60, 30}, Point{-3, 100}, Point{50, 40}}) {
        const Rect r = setSelection(anchor, to);
        EXPECT_TRUE(r.contains(anchor));
        EXPECT_TRUE(r.contains(to));
        // The pixels just outside on the left and on the right must be out, which shows that the
        // frame is no wider than needed.
        EXPECT_FALSE(r.contains({r.left - 1, r.top}));
        EXPECT_FALSE(r.contains({r.left + r.width, r.top + r.height - 1}));
    }
}

TEST(ApplyKey, MovesGrowsAndShrinks)
{
    // Without Ctrl the position changes and the size stays; with Ctrl the right or bottom edge
    // moves and the top left corner stays. A frame without pixels still moves and can grow again
    // from zero.
    const struct {
        Rect before;
        ArrowKey key;
        bool ctrl;
        Rect after;
    } cases[] = {
        {{10, 20, 5, 6}, ArrowKey::Left, false, {9, 20, 5, 6}},
        {{10, 20, 5, 6}, ArrowKey::Up, false, {10, 19, 5, 6}},
        {{10, 20, 5, 6}, ArrowKey::Right, false, {11, 20, 5, 6}},
        {{10, 20, 5, 6}, ArrowKey::Down, false, {10, 21, 5, 6}},
        {{0, 0, 5, 6}, ArrowKey::Left, false, {-1, 0, 5, 6}},
        {{-7, 0, 5, 6}, ArrowKey::Up, false, {-7, -1, 5, 6}},
        {{10, 20, 5, 6}, ArrowKey::Left, true, {10, 20, 4, 6}},
        {{10, 20, 5, 6}, ArrowKey::Up, true, {10, 20, 5, 5}},
        {{10, 20, 5, 6}, ArrowKey::Right, true, {10, 20, 6, 6}},
        {{10, 20, 5, 6}, ArrowKey::Down, true, {10, 20, 5, 7}},
        {{10, 20, 1, 1}, ArrowKey::Left, true, {10, 20, 0, 1}},
        {{10, 20, 0, 1}, ArrowKey::Left, true, {10, 20, 0, 1}},
        {{10, 20, 1, 0}, ArrowKey::Up, true, {10, 20, 1, 0}},
        {{10, 20, 0, 0}, ArrowKey::Right, true, {10, 20, 1, 0}},
        {Initial, ArrowKey::Right, false, {1, 50, 0, 0}},
        {Initial, ArrowKey::Down, true, {0, 50, 0, 1}},
        {{10, 20, 5, 6}, ArrowKey::None, false, {10, 20, 5, 6}},
        {{10, 20, 5, 6}, ArrowKey::None, true, {10, 20, 5, 6}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(applyKey(c.before, c.key, c.ctrl), c.after)
            << "key " << int(c.key) << " ctrl " << c.ctrl << " on " << c.before.left << "," << c.before.top << " "
            << c.before.width << "x" << c.before.height;
}

TEST(ApplyKey, GrowthHasNoLimitAndShrinkingStopsAtZero)
{
    Rect r = Initial;
    for (int i = 0; i < 100000; ++i)
        r = applyKey(applyKey(r, ArrowKey::Right, true), ArrowKey::Down, true);
    EXPECT_EQ(r, (Rect{0, 50, 100000, 100000}));

    // The height is used up after one round and the width after two; the remaining rounds must
    // leave both at zero and not shift the position.
    r = {3, 4, 2, 1};
    for (int i = 0; i < 5; ++i)
        r = applyKey(applyKey(r, ArrowKey::Left, true), ArrowKey::Up, true);
    EXPECT_EQ(r, (Rect{3, 4, 0, 0}));
}

TEST(ZeroSizeFrame, HoldsNoPixelsAndTakesNoPress)
{
    // A frame with just one side at zero is empty too, and does not even contain its own corner.
    for (const Rect r : {Rect{10, 20, 0, 5}, Rect{10, 20, 5, 0}, Initial}) {
        EXPECT_TRUE(r.empty());
        EXPECT_FALSE(r.contains({r.left, r.top}));
    }
    // The height of 3 is kept, yet without width there is no pixel left to press.
    const Rect shrunk = applyKey({10, 20, 1, 3}, ArrowKey::Left, true);
    EXPECT_TRUE(shrunk.empty());
    EXPECT_FALSE(shrunk.contains({10, 20}));
}

TEST(DragFrame, KeepsTheGrabbedPointUnderThePointer)
{
    // The pointer is measured from the frame's present top left corner, not from the picture's.
    // The result is topLeft + pointer - grab: 10 + 50 - 4 = 56 across and 10 + 23 - 3 = 30 down. A
    // pointer equal to the grab point leaves the frame where it is.
    const struct {
        Point topLeft, grab, pointer, result;
    } cases[] = {
        {{10, 10}, {4, 3}, {50, 23}, {56, 30}},
        {{10, 10}, {4, 3}, {4, 3}, {10, 10}},
        {{0, 0}, {5, 5}, {-20, 2}, {-25, -3}},
        {{-100, 40}, {0, 0}, {7, -9}, {-93, 31}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dragFrame(c.topLeft, c.grab, c.pointer), c.result)
            << "grab " << c.grab.x << "," << c.grab.y << " pointer " << c.pointer.x << "," << c.pointer.y;
}

}  // namespace
}  // namespace palcut::view
