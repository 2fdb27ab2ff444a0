#pragma once

namespace palcut::core {

struct Point {
    int x = 0;
    int y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

// A rectangle in picture pixels. Width and height are never negative; a
// rectangle with either of them 0 holds no pixels and contains no point.
struct Rect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    bool empty() const { return width <= 0 || height <= 0; }
    bool contains(Point p) const
    {
        return !empty() && p.x >= left && p.y >= top && p.x - left < width && p.y - top < height;
    }
    friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace palcut::core
