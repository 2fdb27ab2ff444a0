#pragma once

#include "CoreTypes.h"

#include <array>

namespace palcut::view {

// The zoom levels of the picture area: at level z each picture pixel is shown
// as a square of z × z view pixels.
inline constexpr std::array<int, 8> ZoomLevels{1, 2, 3, 4, 6, 8, 12, 16};

enum class ZoomStep { In, Out, Reset };

// The level a step leads to from `zoom`: the next level up or down, staying at
// the ends, or back to 1.
int zoomAfter(int zoom, ZoomStep step);

// The level after `notches` steps of the wheel (positive: in), staying at the ends.
int zoomAfterNotches(int zoom, int notches);

// The largest view coordinate a rectangle is given: windows take no larger
// ones, and a frame grown without limit is cut to it.
inline constexpr long long MaxViewCoordinate = 16777215;

// A rectangle of the picture area in view pixels.
struct ViewRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const ViewRect&, const ViewRect&) = default;
};

// Where picture pixels lie in the picture area at one zoom. From 2× on the
// picture sits one view pixel in from the area's top-left corner, so that a
// border drawn just outside a frame at the picture's edge still shows.
class ViewScale {
public:
    explicit ViewScale(int zoom = 1);

    int zoom() const { return zoom_; }
    int margin() const { return zoom_ > 1 ? 1 : 0; }

    // The view coordinate where picture coordinate `p` begins.
    int toView(long long p) const;
    // The picture pixel under view coordinate `v`; left of or above the
    // picture the pixels are negative.
    int toPicture(long long v) const;
    // The view pixels that show a picture rectangle.
    ViewRect toView(Rect r) const;

private:
    int zoom_;
};

// The scroll position at zoom `to` that keeps the picture pixel under
// `pointer` (a position in the visible area, at scroll position `scroll` and
// zoom `from`) under the pointer, at the same place within the pixel as far as
// the new zoom allows.
int scrollKeepingPoint(int scroll, int pointer, ViewScale from, ViewScale to);

}  // namespace palcut::view
