#pragma once

#include "core/plan/ColorSet.h"
#include "core/plan/PackLimits.h"

#include <span>
#include <vector>

namespace palcut::core {

// A bin of the relaxation: the sets it holds, ascending, and their weight.
struct WeightedBin {
    std::vector<int> sets;
    double weight = 0;
};

// What the search for the heaviest bin found.
struct HeaviestBins {
    // Bins heavier than asked for, each heavier than the one before (the
    // last the heaviest found).
    std::vector<WeightedBin> found;
    // No bin weighs more than this: the heaviest found when the search went
    // through, otherwise also the bounds of the branches it left.
    double most = 0;
    bool complete = false;
};

// The heaviest bin for weights of the sets (none negative): sets whose
// colours together fit `capacity`, of the greatest total weight. A branch
// and bound over the sets that still fit, the densest (weight over the
// colours it adds) taken first; a set whose colours the bin holds already
// joins it at once. A branch ends when its weight and a bound on what the
// rest can add is no more than the best: each colour the others add carries
// its share of their weights, and at most the room left of them can come.
// A step a node. Keeps the bins found heavier than `above`, and looks only for those:
// when none is, `most` is `above` at the most.
HeaviestBins heaviestBins(std::span<const ColorSet> sets, int capacity, std::span<const double> weight, double above,
                          const WorkLimits& limits);

// Heavy bins found quickly: from each set in turn, the set of most weight
// for the colours it adds joins while one fits (and any whose colours are
// there already). Those heavier than `above`, the heaviest first, at most
// `most` of them, no two alike.
std::vector<WeightedBin> heavyBins(std::span<const ColorSet> sets, int capacity, std::span<const double> weight,
                                   double above, std::size_t most);

}  // namespace palcut::core
