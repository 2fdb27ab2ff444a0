#include "core/plan/PackDive.h"

#include "core/plan/PackPricing.h"

#include <algorithm>
#include <cmath>

namespace palcut::core {

namespace {

// A share this close to 1 takes the bin whole.
constexpr double Whole = 1e-6;
constexpr double Tolerance = 1e-9;
constexpr std::size_t QuickBinsPerRound = 8;

// The bins to take next: those the solution takes whole, or else the one of
// the largest share (the first of equals); only bins with a set not yet covered.
std::vector<std::size_t> binsToTake(const CoverMaster& master, const std::vector<char>& covered)
{
    const std::vector<double> share = master.shares();
    std::vector<std::size_t> whole;
    std::size_t largest = share.size();
    for (std::size_t c = 0; c < share.size(); ++c) {
        const std::vector<int>& bin = master.bin(c);
        if (share[c] <= Whole ||
            std::all_of(bin.begin(), bin.end(), [&](int s) { return covered[std::size_t(s)] != 0; }))
            continue;
        if (share[c] >= 1 - Whole)
            whole.push_back(c);
        else if (largest == share.size() || share[c] > share[largest])
            largest = c;
    }
    if (whole.empty() && largest < share.size())
        whole.push_back(largest);
    return whole;
}

// Bins found quickly for the sets not yet covered, until none is heavier than 1.
bool priceQuickly(CoverMaster& master, std::span<const ColorSet> sets, int capacity, const DiveLimits& limits)
{
    for (int round = 0; round < limits.roundsPerBin; ++round) {
        bool added = false;
        for (const WeightedBin& bin : heavyBins(sets, capacity, master.weights(), 1 + Tolerance, QuickBinsPerRound))
            added = master.add(bin.sets) || added;
        if (!added)
            return true;
        if (!master.solve())
            return false;
    }
    return true;
}

}  // namespace

std::optional<Packing> dive(const CoverMaster& relaxed, std::span<const ColorSet> sets, int capacity, int below,
                            const DiveLimits& limits)
{
    CoverMaster master(relaxed);
    std::vector<char> covered(sets.size(), 0);
    std::size_t left = sets.size();
    Packing packing{std::vector<int>(sets.size(), -1), 0};
    if (!master.solve())
        return std::nullopt;
    while (left > 0) {
        if (PlanClock::now() >= limits.deadline || !priceQuickly(master, sets, capacity, limits))
            return std::nullopt;
        // A dive ends near the relaxation's value: past `below`, it is given up.
        if (std::ceil(master.value() - Whole) >= below)
            return std::nullopt;
        const std::vector<std::size_t> taken = binsToTake(master, covered);
        if (taken.empty())
            return std::nullopt;
        for (const std::size_t c : taken) {
            const std::vector<int>& bin = master.bin(c);
            if (std::all_of(bin.begin(), bin.end(), [&](int s) { return covered[std::size_t(s)] != 0; }))
                continue;
            master.take(c);
            for (const int s : bin)
                if (covered[std::size_t(s)] == 0) {
                    covered[std::size_t(s)] = 1;
                    packing.binOf[std::size_t(s)] = packing.bins;
                    --left;
                }
            ++packing.bins;
        }
        if (packing.bins >= below || !master.solveAfterTaking())
            return std::nullopt;
    }
    return packing;
}

}  // namespace palcut::core
