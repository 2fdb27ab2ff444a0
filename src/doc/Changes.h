#pragma once

namespace palcut::doc {

// One part of the sheet that an operation can change.
enum class Change : unsigned {
    Picture = 1u << 0,  // the picture, its file name and its format
    Palette = 1u << 1,  // the palette table
    Frame = 1u << 2,
    Analysis = 1u << 3,  // the analysed region, its used colours, their count and bit depth
    Written = 1u << 4,  // what "Save Image" writes: its palette and the colour kept first
    Tiles = 1u << 5,
    Regions = 1u << 6,  // the regions: their number, names and rectangles
    CurrentRegion = 1u << 7,  // which region is the frame
};

// The parts an operation changed, so that whatever shows the sheet refreshes
// those and only those.
class Changes {
public:
    constexpr Changes() = default;
    constexpr Changes(Change change) : bits_(static_cast<unsigned>(change)) {}

    constexpr bool has(Change change) const { return (bits_ & static_cast<unsigned>(change)) != 0; }
    constexpr bool any() const { return bits_ != 0; }

    constexpr Changes& operator|=(Changes other)
    {
        bits_ |= other.bits_;
        return *this;
    }
    friend constexpr Changes operator|(Changes a, Changes b) { return a |= b; }
    friend constexpr bool operator==(Changes, Changes) = default;

private:
    unsigned bits_ = 0;
};

constexpr Changes operator|(Change a, Change b)
{
    return Changes(a) | b;
}

}  // namespace palcut::doc
