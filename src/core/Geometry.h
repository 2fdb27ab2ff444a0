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
    // The part both hold: empty, at this one's top-left corner, when they
    // share no pixel.
    Rect intersected(Rect other) const
    {
        const long long l = left > other.left ? left : other.left;
        const long long t = top > other.top ? top : other.top;
        const long long r = (long long)left + width < (long long)other.left + other.width
            ? (long long)left + width
            : (long long)other.left + other.width;
        const long long b = (long long)top + height < (long long)other.top + other.height
            ? (long long)top + height
            : (long long)other.top + other.height;
        if (empty() || other.empty() || r <= l || b <= t)
            return {left, top, 0, 0};
        return {int(l), int(t), int(r - l), int(b - t)};
    }
    friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace palcut::core
