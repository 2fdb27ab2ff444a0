#pragma once

#include "core/plan/PackBounds.h"
#include "core/plan/PackCoverMaster.h"
#include "core/plan/PackPricing.h"
#include "core/plan/PackProblem.h"

#include <span>

namespace palcut::core {

struct RelaxationLimits {
    int rounds = 0;  // of pricing
    long long pricingNodes = 0;  // for each search that proves
    PlanClock::time_point deadline = PlanClock::time_point::max();
};

struct Relaxation {
    int bins = 0;  // no packing has fewer bins (0 when nothing was proven)
    double value = 0;  // of the last restricted relaxation: no less than the relaxation's own
    // Whether it stopped short of its rounds: then `value` is near the relaxation's own.
    bool settled = false;
};

// The bins of a packing, as the first bins of a relaxation.
void addBins(CoverMaster& master, const Packing& packing);

// The linear relaxation of packing as covering, solved by column generation
// from the bins in `master`: the restricted relaxation gives each set a
// weight, its dual value, and bins heavier than 1 join it (heavyBins, and
// heaviestBins where those find none). Whatever the weights, no bin holds
// more of them than the heaviest, so the sets' total weight over the
// heaviest bin's bounds the bins from below at every round; the search
// for the heaviest need only show that none is so heavy that the bound
// would fall short of what the relaxation can still prove. Stops once the
// bound reaches `target` (the packing in hand is then the fewest), once the
// restricted relaxation falls so low that it cannot prove more than
// `known` (a bound proven already), and at the limits.
Relaxation relax(CoverMaster& master, std::span<const ColorSet> sets, int capacity, int known, int target,
                 const RelaxationLimits& limits);

// The relaxation from the bins of `start`, its bound as a LowerBound
// (resting on every set).
LowerBound relaxationBound(std::span<const ColorSet> sets, int capacity, const Packing& start, int known, int target,
                           const RelaxationLimits& limits);

}  // namespace palcut::core
