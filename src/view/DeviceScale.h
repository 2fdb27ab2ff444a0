#pragma once

#include "CoreTypes.h"

namespace palcut::view {

// A rectangle of device pixels (the screen's own pixels), counted from the
// device pixel where the picture's top-left corner is shown.
struct DeviceRect {
    long long left = 0;
    long long top = 0;
    long long width = 0;
    long long height = 0;

    long long right() const { return left + width; }
    long long bottom() const { return top + height; }
    bool empty() const { return width <= 0 || height <= 0; }
    DeviceRect intersected(const DeviceRect& other) const;
    friend bool operator==(const DeviceRect&, const DeviceRect&) = default;
};

// Where picture pixels fall on the device pixels of a screen whose device
// pixel ratio is `ratio` (device pixels per view pixel), at one zoom. Picture
// pixel p covers device pixels edge(p) to edge(p + 1) - 1, where edge(p) is
// p × zoom × ratio rounded half up: every picture pixel is a block of whole
// device pixels, neighbouring blocks touch, and at a whole ratio every block
// is zoom × ratio device pixels wide.
class DeviceScale {
public:
    DeviceScale(int zoom, double ratio);

    int zoom() const { return zoom_; }
    long long edge(long long p) const;
    // The picture pixel whose block holds device pixel `d`.
    long long pixelAt(long long d) const;
    // The device pixels of a picture rectangle's blocks.
    DeviceRect blockOf(Rect r) const;

private:
    int zoom_;
    double step_;
};

}  // namespace palcut::view
