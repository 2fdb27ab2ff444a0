#pragma once

#include "core/palette/ColorMatch.h"
#include "core/plan/ColorSet.h"
#include "core/Geometry.h"
#include "image/Bitmap.h"

#include <span>
#include <vector>

namespace palcut::core {

// The distinct sets of sheet indices that pieces' pixels use, and which is
// each piece's, for pieces of an 8-bit picture lying inside it. Many pieces
// are gone through on several threads, and an 8 x 8 tile whose pixels are
// those of one seen lately takes its set without going through them.
struct PieceIndices {
    std::vector<ColorSet> sets;  // in the order of their first piece
    std::vector<int> setOf;  // for each piece
};

PieceIndices pieceIndices(const image::Bitmap& picture, std::span<const Rect> pieces);

// The colours of a set of indices: each index as the lowest entry of its colour.
ColorSet colorsOf(const ColorSet& indices, const FirstEntryMap& firstEntries);

}  // namespace palcut::core
