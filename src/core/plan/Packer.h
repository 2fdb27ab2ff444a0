#pragma once

#include "core/plan/ColorSet.h"

#include <chrono>
#include <span>
#include <vector>

namespace palcut::core {

// The fewest bins (sub-palettes) of `capacity` colours that hold the sets,
// each set whole in one bin.
struct PackRequest {
    int capacity = 16;
    std::chrono::duration<double> budget{1.0};  // for the whole packing, the exact search included
};

struct PackResult {
    // The bins' colours, ordered by their lowest colours (a bin holding
    // colour 1 before one whose lowest is 2, and so on).
    std::vector<ColorSet> bins;
    std::vector<int> binOf;  // for each set
    int lowerBound = 0;  // no packing has fewer bins
    bool optimal = false;  // the bins meet the lower bound
    std::vector<int> forcing;  // the sets the lower bound rests on, ascending
};

// Packs sets of which none holds another and each fits one bin (see
// foldSets), in the order of foldSets, which the answer depends on alone: it
// draws from a fixed seed, and every search is limited by a count of its
// steps (moves, nodes, rounds), so that only where the budget ends one
// first can the machine's speed change the answer. The best of quick
// packings (largest first with first fit, best fit, overload and remove,
// restarts) is bettered by a local search one bin fewer at a time, down to
// the bound of cliques and colour slots. Where the count is still above it:
// a branch and bound from the bound upwards, each count it rules out
// raising the bound; where bins hold few sets, the linear relaxation by
// column generation, whose bound often proves the count, a packing of the
// bins it knows, and one dived from it; and, unless the packing meets the
// count the relaxation's value allows, one longer try of the local search
// and a short one from another start. The packing of the relaxation's bins,
// where it meets the bound, ends the search at once, and otherwise counts
// only where it beats the others. The budget caps the whole.
PackResult packSets(std::span<const ColorSet> sets, const PackRequest& request);

}  // namespace palcut::core
