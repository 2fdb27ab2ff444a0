#pragma once

#include "CoreTypes.h"

#include <optional>
#include <variant>

namespace palcut::view {

// What the mouse is doing to the frame: nothing, a rubber band spanned from an
// anchor pixel, or a drag of the frame by a grabbed point. A press of a button
// begins either, also while another lasts; only the release of the button
// that began it ends it. Buttons are told apart by any number the caller
// gives each.
class PointerGesture {
public:
    struct Idle {};
    struct Band {
        Point anchor;  // picture pixels
        int button = 0;
    };
    struct Drag {
        Point grab;  // frame pixels: relative to the frame's top-left
        int button = 0;
        bool moved = false;  // the frame has moved since it was last analysed
    };

    bool idle() const { return std::holds_alternative<Idle>(state_); }
    const Band* band() const { return std::get_if<Band>(&state_); }
    const Drag* drag() const { return std::get_if<Drag>(&state_); }
    // A band or a drag is in progress, begun by `button`.
    bool begunBy(int button) const;

    // A press on the picture at `pixel` anchors a band there.
    void pressPicture(Point pixel, int button);
    // A press on the frame at `grab`, in frame pixels, grabs the frame there.
    void pressFrame(Point grab, int button);

    // The pointer at `pixel` (picture pixels) while a band or a drag lasts:
    // the frame a band spans from its anchor to there (over whole tiles when
    // `tiles` is given), or `frame` moved so that the grabbed point lies there,
    // which marks the drag as moved. Nothing while idle, nor when a drag
    // leaves the frame where it is.
    std::optional<Rect> follow(Point pixel, Rect frame, const TileLayout* tiles);

    // The frame has been analysed where it is now.
    void analysed();
    // The band or the drag is over.
    void end() { state_ = Idle{}; }

private:
    std::variant<Idle, Band, Drag> state_;
};

}  // namespace palcut::view
