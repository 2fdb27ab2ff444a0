#pragma once

#include "core/palette/ColorMatch.h"
#include "core/palette/PaletteTable.h"
#include "core/plan/ColorSet.h"
#include "core/plan/PalettePlan.h"
#include "image/Bitmap.h"

#include <optional>
#include <span>
#include <vector>

namespace palcut::core {

// What both planners start from: the pieces and the colours they use. A
// sheet of many tiles has few distinct index sets, so each is kept once.
struct PlanInputs {
    const image::Bitmap& picture;
    const PlanPieces& pieces;
    FirstEntryMap firstEntries;
    std::optional<int> first;  // the lowest entry of the kept-first colour
    std::vector<int> setOf;  // for each piece, its distinct index set
    std::vector<ColorSet> indices;  // each distinct set's sheet indices
    std::vector<ColorSet> colours;  // its colours, as their lowest entries
};

// The pieces ordered by place (top to bottom, left to right, then name), for
// messages that do not depend on the order the pieces came in.
std::vector<std::size_t> piecesByPlace(const PlanPieces& pieces);

// Whether piece a comes before piece b in that order.
bool beforeByPlace(const PlanPieces& pieces, std::size_t a, std::size_t b);

// Of the pieces for which `holds(piece)` is true, the first by place; -1 when none.
template <typename Holds>
long long firstByPlace(const PlanPieces& pieces, Holds&& holds)
{
    long long first = -1;
    for (std::size_t p = 0; p < pieces.size(); ++p)
        if ((first < 0 || beforeByPlace(pieces, p, std::size_t(first))) && holds(p))
            first = (long long)p;
    return first;
}

// "a, b and c", at most `shown` of them and then how many more.
std::string listed(const std::vector<std::string>& items, std::size_t shown = 8);

// The sheet's own banks (see PlanMode::Sheet).
PalettePlan planSheetBanks(const PlanInputs& inputs, const PlanRequest& request);

// The fewest sub-palettes (see PlanMode::Pack).
PalettePlan planPacked(const PlanInputs& inputs, const PlanRequest& request);

// For each piece, the sub-palette it is written with among those holding its
// colours: one that makes it a repeat of a piece already chosen, written
// with the same entries, where there is one, otherwise `planned` (alike for
// the pieces of one distinct set).
// Pieces with fewer sub-palettes to choose from are gone through first,
// then by their pixels, not their order, so the choice does not depend on it.
std::vector<int> preferRepeats(const PlanInputs& inputs, const std::vector<ColorSet>& paletteColours,
                               const std::vector<std::array<int, 256>>& entryOf, std::vector<int> planned);

}  // namespace palcut::core
