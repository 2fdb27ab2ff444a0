#pragma once

#include "core/palette/ColorMatch.h"
#include "core/plan/ColorSet.h"
#include "core/Geometry.h"
#include "image/Bitmap.h"

#include <cstdint>
#include <span>
#include <vector>

namespace palcut::core {

// The distinct sets of sheet indices that pieces' pixels use, and which is
// each piece's, for pieces of an 8-bit picture lying inside it. Many pieces
// are gone through on several threads.
// The pieces by their pixels, where every piece is one small size: each
// piece's form, and the distinct forms' pixels row by row, form after form.
struct PieceForms {
    std::vector<std::uint32_t> formOf;  // for each piece; none where not kept
    std::vector<std::uint8_t> pixels;
};

struct PieceIndices {
    std::vector<ColorSet> sets;  // in the order of their first piece
    std::vector<int> setOf;  // for each piece
    PieceForms forms;  // where asked for and every piece is one small size
};

PieceIndices pieceIndices(const image::Bitmap& picture, std::span<const Rect> pieces, bool keepForms = false);

// The colours of a set of indices: each index as the lowest entry of its colour.
ColorSet colorsOf(const ColorSet& indices, const FirstEntryMap& firstEntries);

}  // namespace palcut::core
