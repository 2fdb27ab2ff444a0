#pragma once

#include "core/plan/PackLimits.h"
#include "core/plan/PackProblem.h"

#include <optional>
#include <span>

namespace palcut::core {

// Moves sets between `bins` bins, from `start` (a bin for each set, bins
// allowed past `capacity`), until no bin is over capacity: a tabu search on
// the colours past capacity summed over the bins, a set moved out of a bin
// kept from going back for a while, a step a move. The packing once it gets
// there, nothing when the limits end it first.
std::optional<Packing> packIntoBins(std::span<const ColorSet> sets, int capacity, int bins, std::vector<int> start,
                                    SplitMix& rng, const WorkLimits& limits);

// One bin fewer at a time from `packing`, down to `floor` at the most: the
// bin of fewest sets is emptied into the others where its sets add the
// fewest colours, and packIntoBins repairs the overload (tried again from
// the bin of next fewest sets when it fails, up to `attempts` tries; the
// first from the bin `firstAttempt` places after the one of fewest sets).
// The packing of the fewest bins reached; `eachStep` limits each try.
Packing reduceBins(std::span<const ColorSet> sets, int capacity, Packing packing, int floor, SplitMix& rng,
                   const WorkLimits& eachStep, int attempts, int firstAttempt = 0);

}  // namespace palcut::core
