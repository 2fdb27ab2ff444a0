#include "core/plan/Packer.h"

#include "core/plan/PackBinCover.h"
#include "core/plan/PackBounds.h"
#include "core/plan/PackDive.h"
#include "core/plan/PackExact.h"
#include "core/plan/PackHeuristics.h"
#include "core/plan/PackLocalSearch.h"
#include "core/plan/PackProblem.h"
#include "core/plan/PackRelaxation.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>

namespace palcut::core {

namespace {

constexpr std::uint64_t Seed = 0x70616C637574ull;
constexpr int QuickRestarts = 16;
// Nodes of the complete search for each count it tries to rule out.
constexpr long long ExactNodes = 5000;
// The relaxation: its rounds of pricing, and the nodes of each search that
// proves. Proofs came within 30 rounds; past them the rounds grow dear.
constexpr RelaxationLimits Relaxing{30, 2000, PlanClock::time_point::max()};
// With this many sets to a bin or more, the search for the heaviest bin
// never ended in time and the relaxation proved nothing: it is not tried.
constexpr std::size_t MostSetsPerBinRelaxed = 5;
constexpr int DiveRoundsPerBin = 5;
// Nodes of the search for a packing of the relaxation's bins: the packings it
// found came within 20,000, most within a few hundred. Where the relaxation
// stopped short, its bins are many and its value far from a packing's: a
// failing search there cost the most, and those that found one took a few
// dozen nodes.
constexpr long long CoverNodes = 20000;
constexpr long long CoverNodesUnsettled = 500;
// The last try of the local search has this many times the moves of the first.
constexpr long long LastTryShare = 8;

// Moves the local search may make to remove one bin: enough for sets of a
// few hundred, and little enough that a hopeless try costs a few milliseconds.
long long movesFor(std::size_t sets)
{
    return 2000 + 60 * (long long)sets;
}

// The result with its bins in the order of their colours.
PackResult ordered(std::span<const ColorSet> sets, const Packing& packing, LowerBound bound)
{
    std::vector<ColorSet> colours = binColors(sets, packing);
    std::vector<int> order(colours.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(),
              [&](int a, int b) { return colours[std::size_t(a)] < colours[std::size_t(b)]; });
    std::vector<int> position(order.size());
    PackResult result;
    for (std::size_t k = 0; k < order.size(); ++k) {
        position[std::size_t(order[k])] = int(k);
        result.bins.push_back(colours[std::size_t(order[k])]);
    }
    for (const int b : packing.binOf)
        result.binOf.push_back(position[std::size_t(b)]);
    result.lowerBound = bound.bins;
    result.optimal = packing.bins == bound.bins;
    result.forcing = std::move(bound.forcing);
    return result;
}

// What packing has so far: the best packing and the best bound.
struct Progress {
    std::span<const ColorSet> sets;
    int capacity;
    PlanClock::time_point deadline;
    SplitMix rng;
    Packing best;
    LowerBound bound;
    // Fewer bins than `best` taken from the relaxation's, until the other searches are done.
    std::optional<Packing> covered;

    bool proven() const { return best.bins <= bound.bins; }

    // A bound that rests on every set.
    void raiseTo(int bins)
    {
        if (bins <= bound.bins)
            return;
        bound.bins = bins;
        bound.forcing.resize(sets.size());
        std::iota(bound.forcing.begin(), bound.forcing.end(), 0);
    }

    // Each count the complete search rules out raises the bound by one; the
    // first that it does not has its packing, the fewest there can be.
    void raiseByExactSearch()
    {
        while (!proven()) {
            const ExactSearch search = searchPacking(sets, capacity, bound.bins, {ExactNodes, deadline});
            if (search.outcome == ExactSearch::Outcome::Stopped)
                return;
            if (search.outcome == ExactSearch::Outcome::Found) {
                best = search.packing;
                return;
            }
            raiseTo(bound.bins + 1);
        }
    }

    void reduce(long long moves, int attempts, int firstAttempt = 0)
    {
        best = reduceBins(sets, capacity, std::move(best), bound.bins, rng, {moves, deadline}, attempts, firstAttempt);
    }

    // The relaxation's bound, and a packing dived from it where the packing
    // in hand is above its value. The count the relaxation's value allows
    // when it ran its course (otherwise the packing's own).
    int relaxAndDive()
    {
        CoverMaster master(sets.size());
        addBins(master, best);
        RelaxationLimits limits = Relaxing;
        limits.deadline = deadline;
        const Relaxation relaxed = relax(master, sets, capacity, bound.bins, best.bins, limits);
        raiseTo(relaxed.bins);
        coverByRelaxedBins(master, relaxed.settled);
        if (!relaxed.settled)
            return 0;
        const int allowed = int(std::ceil(relaxed.value - 1e-6));
        if (!proven() && best.bins > allowed)
            if (std::optional<Packing> dived = dive(master, sets, capacity, best.bins, {DiveRoundsPerBin, deadline})) {
                best = std::move(*dived);
                reduce(movesFor(sets.size()), 1);
            }
        return allowed;
    }

    // A packing of the bins the relaxation knows: the answer when it meets
    // the bound; otherwise it waits for the dive and the local search, so
    // that where they do better it changes nothing.
    void coverByRelaxedBins(CoverMaster& master, bool settled)
    {
        if (proven())
            return;
        // Stopped short, the relaxation's last solution lacks its last bins.
        if (!settled && !master.solve())
            return;
        covered = coverByKnownBins(master, sets.size(), best.bins, {settled ? CoverNodes : CoverNodesUnsettled, deadline});
        if (covered && covered->bins <= bound.bins) {
            best = std::move(*covered);
            covered.reset();
        }
    }

    // The packing of the relaxation's bins where it has fewer bins than the
    // other searches found, and the local search from it.
    void takeCovered()
    {
        if (!covered || covered->bins >= best.bins)
            return;
        best = std::move(*covered);
        reduce(movesFor(sets.size()), 1);
    }
};

}  // namespace

PackResult packSets(std::span<const ColorSet> sets, const PackRequest& request)
{
    const PlanClock::time_point start = PlanClock::now();
    const auto budget = std::chrono::duration_cast<PlanClock::duration>(request.budget);
    // The searches stop a hundredth short of the budget, for what follows them.
    Progress progress{
        sets, request.capacity, start + budget - budget / 100, SplitMix(Seed), {}, lowerBound(sets, request.capacity), {}};
    progress.best = bestQuickPacking(sets, request.capacity, progress.rng, QuickRestarts);
    const long long moves = movesFor(sets.size());
    progress.reduce(moves, 1);
    if (!progress.proven())
        progress.raiseByExactSearch();
    // Where the packing meets the count the settled relaxation allows, more
    // local search never found one better.
    int allowed = 0;
    if (!progress.proven() && sets.size() < MostSetsPerBinRelaxed * std::size_t(progress.best.bins))
        allowed = progress.relaxAndDive();
    if (!progress.proven() && progress.best.bins > allowed)
        progress.reduce(moves * LastTryShare, 1);
    progress.takeCovered();
    // Where the longer try failed, a short one from another start (the bin
    // of next fewest sets emptied) sometimes gets there, for an eighth of its moves.
    if (!progress.proven() && progress.best.bins > allowed)
        progress.reduce(moves, 1, 1);
    return ordered(sets, progress.best, std::move(progress.bound));
}

}  // namespace palcut::core
