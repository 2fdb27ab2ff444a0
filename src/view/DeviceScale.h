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

// The device pixel where view coordinate `v` begins on a surface (the window,
// or an image a widget is rendered into) whose device pixel ratio is `ratio`:
// v × ratio rounded half up, as Qt rounds a widget's rectangle when it clips
// and fills it.
long long deviceEdge(long long v, double ratio);

// The device pixel that holds `position`, a pointer position in view pixels
// from the surface's origin. Qt computes the position of device pixel n as
// n / ratio, which may fall a hair short of n × ratio's pixel: that still
// counts as n.
long long deviceUnder(double position, double ratio);

// One axis of where picture pixels fall on the device pixels of a surface, at
// one zoom, when the picture's pixel 0 begins `origin` view pixels from the
// surface's origin. Picture pixel p is drawn on the device pixels of the view
// pixels it covers, origin + p × zoom to origin + (p + 1) × zoom: every
// picture pixel is a block of whole device pixels, neighbouring blocks touch,
// and the blocks meet the widgets of the area exactly, since Qt rounds those
// the same way. Device pixels are counted from start(), the device pixel where
// pixel 0 begins.
class DeviceAxis {
public:
    DeviceAxis(int zoom, double ratio, long long origin = 0);

    int zoom() const { return zoom_; }
    // The device pixel of the surface where picture pixel 0 begins.
    long long start() const { return start_; }
    long long edge(long long p) const;
    // The picture pixel whose block holds device pixel `d`.
    long long pixelAt(long long d) const;
    // The picture pixel drawn under a pointer `position` view pixels from the
    // surface's origin: the one whose block holds the device pixel under it.
    long long pixelUnder(double position) const;

private:
    int zoom_;
    double ratio_;
    long long origin_;
    long long start_;
};

// Where picture pixels fall on the device pixels of a surface, both axes: the
// one mapping that drawing and hit-testing share, so that the pixel reported
// under the pointer is the pixel drawn there.
class DeviceScale {
public:
    // `origin`: where the picture's top-left corner lies on the surface, in
    // view pixels.
    DeviceScale(int zoom, double ratio, Point origin = {});

    int zoom() const { return x_.zoom(); }
    const DeviceAxis& x() const { return x_; }
    const DeviceAxis& y() const { return y_; }
    // The device pixels of a picture rectangle's blocks.
    DeviceRect blockOf(Rect r) const;
    // The picture pixel drawn under a pointer at (x, y), view pixels from the
    // surface's origin.
    Point pixelUnder(double x, double y) const;

private:
    DeviceAxis x_;
    DeviceAxis y_;
};

}  // namespace palcut::view
