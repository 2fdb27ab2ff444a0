/*
 * Turns pointer movement into new frame rectangles. A press replaces whatever state_ held;
 * follow() then computes a frame from the band's anchor or the drag's grab. It only returns that
 * frame, so the caller must pass in the current one each time.
 */
#include "PointerGesture.h"

#include "Selection.h"
#include "TileSnap.h"

namespace palcut::view {

bool PointerGesture::begunBy(int button) const
{
    if (const Band* b = band())
        return b->button == button;
    if (const Drag* d = drag())
        return d->button == button;
    return false;
}

void PointerGesture::pressPicture(Point pixel, int button)
{
    state_ = Band{pixel, button};
}

void PointerGesture::pressFrame(Point grab, int button)
{
    state_ = Drag{grab, button, false};
}

std::optional<Rect> PointerGesture::follow(Point pixel, Rect frame, const TileLayout* tiles)
{
    if (const Band* b = band())
        return tiles != nullptr ? tileBand(*tiles, b->anchor, pixel) : setSelection(b->anchor, pixel);
    Drag* d = std::get_if<Drag>(&state_);
    if (d == nullptr)
        return std::nullopt;
    const Point topLeft = dragFrame({frame.left, frame.top}, d->grab, {pixel.x - frame.left, pixel.y - frame.top});
    if (topLeft == Point{frame.left, frame.top})
        return std::nullopt;
    d->moved = true;
    return Rect{topLeft.x, topLeft.y, frame.width, frame.height};
}

void PointerGesture::analysed()
{
    // The grab and button stay, so the drag goes on and the next real move sets the flag again.
    if (Drag* d = std::get_if<Drag>(&state_))
        d->moved = false;
}

}  // namespace palcut::view
