#include "core/plan/PackExact.h"

#include <algorithm>
#include <vector>

namespace palcut::core {

namespace {

// The clock is read once every this many nodes.
constexpr long long NodesPerClockRead = 16;

class BranchAndBound {
public:
    BranchAndBound(std::span<const ColorSet> sets, int capacity, int bins, const WorkLimits& limits)
        : sets_(sets),
          capacity_(capacity),
          bins_(bins),
          limits_(limits),
          colours_(std::size_t(bins)),
          binOf_(sets.size(), -1)
    {
    }

    ExactSearch run()
    {
        ExactSearch result;
        const bool found = place(int(sets_.size()));
        if (found) {
            result.outcome = ExactSearch::Outcome::Found;
            result.packing = {binOf_, bins_};
            std::vector<int> renumbered(std::size_t(bins_), -1);
            int used = 0;
            for (int& b : result.packing.binOf) {
                int& to = renumbered[std::size_t(b)];
                if (to < 0)
                    to = used++;
                b = to;
            }
            result.packing.bins = used;
        } else {
            result.outcome = stopped_ ? ExactSearch::Outcome::Stopped : ExactSearch::Outcome::NoneExists;
        }
        return result;
    }

private:
    // Places the `left` sets not yet placed; false when they cannot be, or
    // when the search stopped at its limits.
    PALCUT_COUNTS_BITS bool place(int left)
    {
        if (left == 0)
            return true;
        if (limits_.reached(nodes_++, NodesPerClockRead))
            stopped_ = true;
        if (stopped_)
            return false;

        // Sets already held by a bin cost nothing there.
        std::vector<int> free;
        int set = -1;
        int choices = 0;
        ColorSet toPlace;
        for (std::size_t i = 0; i < sets_.size(); ++i) {
            if (binOf_[i] >= 0)
                continue;
            const int fitting = fittingBins(sets_[i], int(i), free);
            if (fitting < 0)
                continue;
            if (fitting == 0)
                return undoFree(free, false);
            toPlace |= sets_[i];
            if (set < 0 || fitting < choices ||
                (fitting == choices && sets_[i].count() > sets_[std::size_t(set)].count())) {
                set = int(i);
                choices = fitting;
            }
        }
        left -= int(free.size());
        if (set < 0)
            return undoFree(free, true);
        if (!slotsSuffice(toPlace))
            return undoFree(free, false);

        const ColorSet& colours = sets_[std::size_t(set)];
        std::vector<std::pair<int, int>> order;  // colours added, bin
        for (int b = 0; b < std::min(opened_ + 1, bins_); ++b) {
            const int gain = colours.countWithout(colours_[std::size_t(b)]);
            if (colours_[std::size_t(b)].count() + gain <= capacity_)
                order.emplace_back(gain, b);
        }
        std::sort(order.begin(), order.end());
        for (const auto& [gain, b] : order) {
            const ColorSet before = colours_[std::size_t(b)];
            const int openedBefore = opened_;
            colours_[std::size_t(b)] |= colours;
            opened_ = std::max(opened_, b + 1);
            binOf_[std::size_t(set)] = b;
            if (place(left - 1))
                return true;
            binOf_[std::size_t(set)] = -1;
            colours_[std::size_t(b)] = before;
            opened_ = openedBefore;
            if (stopped_)
                break;
        }
        return undoFree(free, false);
    }

    // The bins the set still fits in (the first unopened one counting for
    // all of them); -1 when a bin holds its colours already, which it then
    // joins (noted in `free`).
    PALCUT_COUNTS_BITS int fittingBins(const ColorSet& set, int index, std::vector<int>& free)
    {
        int fitting = opened_ < bins_ ? 1 : 0;
        for (int b = 0; b < opened_; ++b) {
            const int gain = set.countWithout(colours_[std::size_t(b)]);
            if (gain == 0) {
                binOf_[std::size_t(index)] = b;
                free.push_back(index);
                return -1;
            }
            if (colours_[std::size_t(b)].count() + gain <= capacity_)
                ++fitting;
        }
        return fitting;
    }

    // Every colour still to place that no bin holds takes a slot of its own.
    PALCUT_COUNTS_BITS bool slotsSuffice(const ColorSet& toPlace) const
    {
        ColorSet held;
        long long used = 0;
        for (int b = 0; b < opened_; ++b) {
            held |= colours_[std::size_t(b)];
            used += colours_[std::size_t(b)].count();
        }
        return used + toPlace.countWithout(held) <= (long long)bins_ * capacity_;
    }

    bool undoFree(const std::vector<int>& free, bool result)
    {
        if (result)
            return true;
        for (const int i : free)
            binOf_[std::size_t(i)] = -1;
        return false;
    }

    std::span<const ColorSet> sets_;
    int capacity_;
    int bins_;
    WorkLimits limits_;
    std::vector<ColorSet> colours_;
    std::vector<int> binOf_;
    int opened_ = 0;
    long long nodes_ = 0;
    bool stopped_ = false;
};

}  // namespace

ExactSearch searchPacking(std::span<const ColorSet> sets, int capacity, int bins, const WorkLimits& limits)
{
    return BranchAndBound(sets, capacity, bins, limits).run();
}

}  // namespace palcut::core
