#pragma once

#include "core/plan/PackLimits.h"
#include "core/plan/PackProblem.h"

#include <span>

namespace palcut::core {

// What a complete search for a packing in a given number of bins found.
struct ExactSearch {
    enum class Outcome { Found, NoneExists, Stopped };
    Outcome outcome = Outcome::Stopped;
    Packing packing;  // when found
};

// Whether the sets fit in `bins` bins of `capacity` colours, by branch and
// bound: the set with the fewest bins it still fits in is placed next, into
// each of them in turn (a new bin only as the next unopened one, since empty
// bins are alike), those bins adding the fewest colours first; a set whose
// colours some bin holds already goes there without a choice. A branch ends
// when a set fits nowhere or when the colours still to place cannot all find
// a slot. A step a node.
ExactSearch searchPacking(std::span<const ColorSet> sets, int capacity, int bins, const WorkLimits& limits);

}  // namespace palcut::core
