#pragma once

#include "CoreTypes.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace palcut::view {

// Side of one grid cell in pixels, and also the number of cells per grid row and
// column: 16 × 16 cells of 16 × 16 pixels cover the 256 × 256 grid exactly.
inline constexpr int CellSize = 16;
inline constexpr int GridSide = CellSize * CellSize;

// Right and bottom are exclusive.
struct CellRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    friend bool operator==(const CellRect&, const CellRect&) = default;
};

// The cell of palette index i: row i / 16, column i % 16.
CellRect cellRect(int index);

// The square the used-colour circle is inscribed in: cell pixels 5 to 10.
CellRect markRect(int index);

// Paints the whole grid into a 256 × 256 24-bit buffer, rows top first, each row
// `stride` bytes of red, green, blue triples: every cell exactly its entry's
// colour, and on every used cell a circle with a one-pixel black outline and a
// white inside. Nothing else is drawn.
void drawPalette(const PaletteTable& table, const ColorFlags& used, std::uint8_t* rgb, std::size_t stride);

// The corner that marks a cell whose entry is less than opaque by `alpha` (as
// image::Bitmap::alpha() holds it): cell pixels 10 to 15 of rows 0 to 5, in
// checks of 2 × 2 pixels, white where the row and column of the check are
// both even or both odd, grey elsewhere. It lies clear of the used-colour mark.
inline constexpr int CornerSide = 6;
CellRect transparencyCorner(int index);
// Draws the corner on every such cell of a grid drawPalette has drawn.
void drawTransparency(std::span<const std::uint8_t> alpha, std::uint8_t* rgb, std::size_t stride);

}  // namespace palcut::view
