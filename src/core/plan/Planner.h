#pragma once

#include "core/plan/PalettePlan.h"
#include "core/plan/PieceColors.h"
#include "image/Bitmap.h"

#include <span>

namespace palcut::core {

// The sub-palettes of a set of pieces of an 8-bit picture, each piece inside
// it, as the request asks. Throws PlanError for K outside 2-256, a kept-first
// index outside 0-255, and as the planners refuse; std::invalid_argument
// for a piece that is empty or not inside the picture.
PalettePlan planPalettes(const image::Bitmap& picture, const PlanPieces& pieces, const PlanRequest& request);

// The same from the pieces' sets of indices as pieceIndices finds them, for
// a caller that has them already.
PalettePlan planPalettes(const image::Bitmap& picture, const PlanPieces& pieces, const PlanRequest& request,
                         PieceIndices indices);

}  // namespace palcut::core
