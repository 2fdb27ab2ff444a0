#pragma once

#include "core/plan/PackCoverMaster.h"
#include "core/plan/PackLimits.h"
#include "core/plan/PackProblem.h"

#include <cstddef>
#include <optional>

namespace palcut::core {

// A packing of fewer than `below` bins, each a bin the relaxation in
// `master` knows (its columns), the relaxation solved: a depth-first search
// that covers, each step, the set held by the fewest known bins with one of
// them, those of the largest share in the last solution first, none whose
// sets still to cover another holds. A bin's cost of 1 is its reduced cost
// and the dual values of its sets, so the bins of a packing that covers
// every set have reduced costs of its count less the relaxation's value at
// the most: bins past that allowance, `below` - 1 less the value, are never
// taken. A branch ends when the bins it may still take cannot cover what
// is left: no bin holds more dual value than 1, and each set needs at least
// one over the most sets still to cover that a bin holding it has. A step a node; nothing when the limits end it first or
// the known bins hold no such packing.
std::optional<Packing> coverByKnownBins(const CoverMaster& master, std::size_t sets, int below,
                                        const WorkLimits& limits);

}  // namespace palcut::core
