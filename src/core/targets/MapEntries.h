#pragma once

#include "core/targets/Target.h"

#include <cstdint>
#include <span>
#include <vector>

namespace palcut::core {

// One entry of a map: the tile number (its place in the .chr file plus the
// base tile), the sub-palette number (plus the base palette) and the flips
// that show the stored tile as the grid's tile.
struct MapEntry {
    int tile = 0;
    int palette = 0;
    bool hflip = false;
    bool vflip = false;
    friend bool operator==(const MapEntry&, const MapEntry&) = default;
};

// Appends the entry as `layout` lays it out (layout.bytes bytes; the
// priority bit 0). Fields take their bits of the numbers; the caller has
// checked that the numbers fit.
void appendMapEntry(const MapLayout& layout, const MapEntry& entry, std::vector<std::uint8_t>& out);
// The same written at `out`, which has room for layout.bytes bytes.
void writeMapEntry(const MapLayout& layout, const MapEntry& entry, std::uint8_t* out);

// The NES attribute table of a grid of `columns` x `rows` 8 x 8 tiles, each
// with its sub-palette number (reading order): one byte for each 32 x 32
// pixels, rows of ceil(columns / 4) bytes, 2 bits for each 16 x 16 quarter:
// top-left bits 0-1, top-right 2-3, bottom-left 4-5, bottom-right 6-7. A
// quarter takes the palette of its top-left tile in the grid (the caller has
// checked that its tiles agree); quarters past the grid's edge are 0.
std::vector<std::uint8_t> nesAttributeTable(int columns, int rows, std::span<const int> palettes);

}  // namespace palcut::core
