#pragma once

#include "core/plan/PackCoverMaster.h"
#include "core/plan/PackLimits.h"
#include "core/plan/PackProblem.h"

#include <optional>
#include <span>

namespace palcut::core {

struct DiveLimits {
    int roundsPerBin = 0;  // of pricing after each bin taken
    PlanClock::time_point deadline = PlanClock::time_point::max();
};

// A packing rounded from the relaxation in `relaxed` (left as it is): the
// bins the solution takes whole are taken, or else the one of the largest
// share; the sets they hold are covered; the relaxation of the others is
// solved again, with bins heavier than 1 found quickly added; and so on
// until every set is covered. The packing when it has fewer than `below`
// bins; nothing when it cannot (the relaxation of what is left says so),
// or at the deadline.
std::optional<Packing> dive(const CoverMaster& relaxed, std::span<const ColorSet> sets, int capacity, int below,
                            const DiveLimits& limits);

}  // namespace palcut::core
