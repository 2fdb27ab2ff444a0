#include "core/plan/PackRelaxation.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace palcut::core {
namespace {

// A bin prices out when it weighs more than 1 by this much.
constexpr double Tolerance = 1e-9;
// Rounding up of the bound allows for the error of sums in floating point.
constexpr double Slack = 1e-6;
// Bins found quickly that join the restricted relaxation in one round.
constexpr std::size_t QuickBinsPerRound = 16;
// Where quick bins were found, the search that proves gets this share of its nodes.
constexpr long long ShareWithQuickBins = 16;

int ceilOf(double value)
{
    return int(std::ceil(value - Slack));
}

}  // namespace

void addBins(CoverMaster& master, const Packing& packing)
{
    std::vector<std::vector<int>> bins(std::size_t(packing.bins));
    for (std::size_t i = 0; i < packing.binOf.size(); ++i)
        bins[std::size_t(packing.binOf[i])].push_back(int(i));
    for (const std::vector<int>& bin : bins)
        master.add(bin);
}

Relaxation relax(CoverMaster& master, std::span<const ColorSet> sets, int capacity, int known, int target,
                 const RelaxationLimits& limits)
{
    Relaxation result;
    for (int round = 0;; ++round) {
        if (round >= limits.rounds || PlanClock::now() >= limits.deadline || !master.solve())
            return result;
        result.value = master.value();
        // The most the relaxation can still prove.
        const int goal = std::min(target, ceilOf(result.value));
        if (goal <= std::max(result.bins, known))
            break;
        const std::vector<double> weight = master.weights();
        const double total = std::accumulate(weight.begin(), weight.end(), 0.0);
        // No bin heavier than this proves the goal.
        const double enough = total / (goal - 1 + 2 * Slack);
        std::vector<WeightedBin> found = heavyBins(sets, capacity, weight, 1 + Tolerance, QuickBinsPerRound);
        if (found.empty() || found.front().weight <= enough) {
            const long long nodes = found.empty() ? limits.pricingNodes : limits.pricingNodes / ShareWithQuickBins;
            HeaviestBins priced = heaviestBins(sets, capacity, weight, enough, {nodes, limits.deadline});
            result.bins = std::max(result.bins, ceilOf(total / priced.most));
            for (WeightedBin& bin : priced.found)
                found.push_back(std::move(bin));
        }
        if (result.bins >= target)
            break;
        bool added = false;
        for (const WeightedBin& bin : found)
            added = master.add(bin.sets) || added;
        if (!added)
            break;
    }
    result.settled = true;
    return result;
}

LowerBound relaxationBound(std::span<const ColorSet> sets, int capacity, const Packing& start, int known, int target,
                           const RelaxationLimits& limits)
{
    LowerBound bound;
    if (sets.empty())
        return bound;
    CoverMaster master(sets.size());
    addBins(master, start);
    bound.bins = relax(master, sets, capacity, known, target, limits).bins;
    if (bound.bins > 0) {
        bound.forcing.resize(sets.size());
        std::iota(bound.forcing.begin(), bound.forcing.end(), 0);
    }
    return bound;
}

}  // namespace palcut::core
