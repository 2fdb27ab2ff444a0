#include "core/plan/PackLocalSearch.h"

#include "core/plan/BinLoads.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace palcut::core {
namespace {

// The clock is read once every this many moves.
constexpr long long MovesPerClockRead = 8;

// The tabu search's state: the bins' loads, the colours past capacity, and
// the colours each set would add to each bin, kept as moves change two bins
// (a move is chosen from these hundreds of times more often than made).
class Repair {
public:
    Repair(std::span<const ColorSet> sets, int capacity, int bins, std::vector<int> start)
        : sets_(sets),
          capacity_(capacity),
          bins_(std::size_t(bins)),
          binOf_(std::move(start)),
          loads_(bins),
          tabuUntil_(sets.size() * bins_, 0),
          gain_(sets.size() * bins_, 0),
          room_(bins_),
          over_(bins_),
          change_(bins_)
    {
        for (std::size_t i = 0; i < sets.size(); ++i)
            loads_.add(binOf_[i], sets[i]);
        for (std::size_t b = 0; b < bins_; ++b) {
            refresh(int(b));
            totalOver_ += over_[b];
        }
    }

    int over() const { return totalOver_; }
    const std::vector<int>& binOf() const { return binOf_; }

    // One move: the best change of the overload by moving a set out of an
    // overloaded bin, ties drawn at random; a tabu move only when it beats
    // the best overload seen.
    PALCUT_COUNTS_BITS void step(long long move, int best, SplitMix& rng)
    {
        int chosenDelta = INT_MAX;
        int inOverloaded = 0;
        ties_.clear();
        const int* room = room_.data();
        const int* over = over_.data();
        int* change = change_.data();
        for (std::size_t i = 0; i < sets_.size(); ++i) {
            const std::size_t from = std::size_t(binOf_[i]);
            if (over[from] == 0)
                continue;
            ++inOverloaded;
            const int leave = std::max(0, over[from] - loads_.lossOf(int(from), sets_[i])) - over[from];
            const int* gain = gain_.data() + i * bins_;
            // The change of the overload in each bin, the least of them first:
            // most sets have no move as good as the best so far.
            int least = INT_MAX;
            for (std::size_t to = 0; to < bins_; ++to) {
                change[to] = std::max(0, gain[to] - room[to]) - over[to];
                least = std::min(least, to == from ? INT_MAX : change[to]);
            }
            if (leave + least > chosenDelta)
                continue;
            const long long* tabu = tabuUntil_.data() + i * bins_;
            for (std::size_t to = 0; to < bins_; ++to) {
                const int delta = leave + change[to];
                if (delta > chosenDelta || to == from)
                    continue;
                if (tabu[to] > move && totalOver_ + delta >= best)
                    continue;
                if (delta < chosenDelta) {
                    chosenDelta = delta;
                    ties_.clear();
                }
                ties_.emplace_back(int(i), int(to));
            }
        }
        if (ties_.empty())
            return;
        const auto [chosenSet, chosenBin] = ties_[std::size_t(rng.below(int(ties_.size())))];
        const std::size_t i = std::size_t(chosenSet);
        const int from = binOf_[i];
        loads_.remove(from, sets_[i]);
        loads_.add(chosenBin, sets_[i]);
        binOf_[i] = chosenBin;
        totalOver_ += chosenDelta;
        refresh(from);
        refresh(chosenBin);
        // As in tabu colouring: a few moves and a share of the sets in conflict
        // (a fifth did better here than the usual larger share).
        tabuUntil_[i * bins_ + std::size_t(from)] = move + 1 + rng.below(10) + inOverloaded / 5;
    }

private:
    // The bin's room, overload, and the colours each set would add to it.
    PALCUT_COUNTS_BITS void refresh(int bin)
    {
        const std::size_t b = std::size_t(bin);
        room_[b] = capacity_ - loads_.size(bin);
        over_[b] = std::max(0, -room_[b]);
        const ColorSet& present = loads_.colors(bin);
        for (std::size_t i = 0; i < sets_.size(); ++i)
            gain_[i * bins_ + b] = sets_[i].countWithout(present);
    }

    std::span<const ColorSet> sets_;
    int capacity_;
    std::size_t bins_;
    std::vector<int> binOf_;
    BinLoads loads_;
    std::vector<long long> tabuUntil_;
    std::vector<int> gain_;  // set by set, bin by bin
    std::vector<int> room_;  // capacity less size, below 0 when overloaded
    std::vector<int> over_;  // colours past capacity
    std::vector<int> change_;  // of the overload, for the set weighed
    std::vector<std::pair<int, int>> ties_;  // the best moves of a step: set, bin
    int totalOver_ = 0;
};

// The start for one bin fewer: the bin `rank` places from the one of fewest
// sets (the fewest colours first among equals) emptied, its sets each into
// the bin it adds the fewest colours to.
std::vector<int> withoutOneBin(std::span<const ColorSet> sets, const Packing& packing, int rank)
{
    std::vector<int> count(std::size_t(packing.bins), 0);
    for (const int b : packing.binOf)
        ++count[std::size_t(b)];
    const std::vector<ColorSet> colours = binColors(sets, packing);
    std::vector<int> bins(std::size_t(packing.bins));
    for (int b = 0; b < packing.bins; ++b)
        bins[std::size_t(b)] = b;
    std::stable_sort(bins.begin(), bins.end(), [&](int a, int b) {
        const std::size_t x = std::size_t(a);
        const std::size_t y = std::size_t(b);
        return count[x] != count[y] ? count[x] < count[y] : colours[x].count() < colours[y].count();
    });
    const int dropped = bins[std::size_t(rank % packing.bins)];
    std::vector<ColorSet> kept;
    for (int b = 0; b < packing.bins; ++b)
        if (b != dropped)
            kept.push_back(colours[std::size_t(b)]);
    std::vector<int> start(sets.size());
    for (std::size_t i = 0; i < sets.size(); ++i) {
        const int b = packing.binOf[i];
        if (b != dropped) {
            start[i] = b < dropped ? b : b - 1;
            continue;
        }
        std::size_t to = 0;
        for (std::size_t k = 1; k < kept.size(); ++k)
            if (sets[i].countWithout(kept[k]) < sets[i].countWithout(kept[to]))
                to = k;
        kept[to] |= sets[i];
        start[i] = int(to);
    }
    return start;
}

// Bins left empty are dropped, the others keep their order.
Packing compacted(std::vector<int> binOf, int bins)
{
    std::vector<int> renumbered(std::size_t(bins), -1);
    int used = 0;
    for (int& b : binOf) {
        int& to = renumbered[std::size_t(b)];
        if (to < 0)
            to = used++;
        b = to;
    }
    return {std::move(binOf), used};
}

}  // namespace

std::optional<Packing> packIntoBins(std::span<const ColorSet> sets, int capacity, int bins, std::vector<int> start,
                                    SplitMix& rng, const WorkLimits& limits)
{
    Repair repair(sets, capacity, bins, std::move(start));
    int best = repair.over();
    for (long long move = 0; repair.over() > 0; ++move) {
        if (limits.reached(move, MovesPerClockRead))
            return std::nullopt;
        repair.step(move, best, rng);
        best = std::min(best, repair.over());
    }
    return compacted(repair.binOf(), bins);
}

Packing reduceBins(std::span<const ColorSet> sets, int capacity, Packing packing, int floor, SplitMix& rng,
                   const WorkLimits& eachStep, int attempts, int firstAttempt)
{
    while (packing.bins > floor && packing.bins > 1) {
        std::optional<Packing> fewer;
        for (int attempt = firstAttempt; attempt < firstAttempt + attempts && !fewer; ++attempt)
            fewer =
                packIntoBins(sets, capacity, packing.bins - 1, withoutOneBin(sets, packing, attempt), rng, eachStep);
        if (!fewer)
            break;
        packing = std::move(*fewer);
    }
    return packing;
}

}  // namespace palcut::core
