#include "core/plan/PackPricing.h"

#include <algorithm>
#include <array>
#include <limits>

namespace palcut::core {

namespace {

constexpr double Explored = -std::numeric_limits<double>::infinity();
// The clock is read once every this many nodes.
constexpr long long NodesPerClockRead = 64;

class Pricing {
public:
    Pricing(std::span<const ColorSet> sets, int capacity, std::span<const double> weight, double above,
            const WorkLimits& limits)
        : sets_(sets), capacity_(capacity), weight_(weight), limits_(limits), best_(above)
    {
    }

    HeaviestBins run()
    {
        std::vector<int> all(sets_.size());
        for (std::size_t i = 0; i < all.size(); ++i)
            all[i] = int(i);
        const double open = search(ColorSet(), 0.0, all);
        result_.complete = !stopped_;
        result_.most = std::max(best_, open);
        return std::move(result_);
    }

private:
    // The sets of `candidates` that fit go in (those adding no colour) or
    // stay candidates; then the densest is taken, or not. Returns a bound on
    // the bins of the branches left unexplored, Explored when none is.
    PALCUT_COUNTS_BITS double search(const ColorSet& used, double weight, const std::vector<int>& candidates)
    {
        const std::size_t pathSize = path_.size();
        std::vector<int> open;
        int densest = -1;
        double density = -1;
        for (const int i : candidates) {
            const ColorSet& set = sets_[std::size_t(i)];
            const int gain = set.countWithout(used);
            if (gain == 0) {
                weight += weight_[std::size_t(i)];
                path_.push_back(i);
            } else if (used.count() + gain <= capacity_) {
                open.push_back(i);
                const double d = weight_[std::size_t(i)] / gain;
                if (d > density) {
                    density = d;
                    densest = int(open.size()) - 1;
                }
            }
        }
        keep(weight);
        double left = Explored;
        if (!open.empty())
            left = branch(used, weight, open, std::size_t(densest));
        path_.resize(pathSize);
        return left;
    }

    PALCUT_COUNTS_BITS double branch(const ColorSet& used, double weight, std::vector<int>& open, std::size_t densest)
    {
        const double bound = weight + completion(used, open);
        if (bound <= best_)
            return Explored;
        if (limits_.reached(nodes_++, NodesPerClockRead))
            stopped_ = true;
        if (stopped_)
            return bound;
        const int taken = open[densest];
        open.erase(open.begin() + std::ptrdiff_t(densest));
        path_.push_back(taken);
        const double within = search(used | sets_[std::size_t(taken)], weight + weight_[std::size_t(taken)], open);
        path_.pop_back();
        // Stopped within the first branch, the second is untouched.
        if (stopped_)
            return std::max(within, weight + completion(used, open));
        return search(used, weight, open);
    }

    // The most the open sets can add: no more than their weights together,
    // nor than the heaviest colours they bring, as many as there is room
    // for, each set's weight spread over the colours it adds.
    PALCUT_COUNTS_BITS double completion(const ColorSet& used, const std::vector<int>& open)
    {
        double total = 0;
        ColorSet brought;
        for (const int i : open) {
            const ColorSet added = sets_[std::size_t(i)] - used;
            const double share = weight_[std::size_t(i)] / added.count();
            added.forEach([&](int c) { share_[std::size_t(c)] += share; });
            brought |= added;
            total += weight_[std::size_t(i)];
        }
        const int room = capacity_ - used.count();
        std::array<double, 256> shares{};
        std::size_t n = 0;
        brought.forEach([&](int c) {
            shares[n++] = share_[std::size_t(c)];
            share_[std::size_t(c)] = 0;
        });
        if (int(n) <= room)
            return total;
        std::nth_element(shares.begin(), shares.begin() + room, shares.begin() + std::ptrdiff_t(n),
                         std::greater<double>());
        double heaviest = 0;
        for (int k = 0; k < room; ++k)
            heaviest += shares[std::size_t(k)];
        return std::min(total, heaviest);
    }

    void keep(double weight)
    {
        if (weight <= best_)
            return;
        best_ = weight;
        WeightedBin bin{path_, weight};
        std::sort(bin.sets.begin(), bin.sets.end());
        result_.found.push_back(std::move(bin));
    }

    std::span<const ColorSet> sets_;
    int capacity_;
    std::span<const double> weight_;
    WorkLimits limits_;
    std::vector<int> path_;  // the sets of the bin being made
    std::array<double, 256> share_{};
    double best_;
    long long nodes_ = 0;
    bool stopped_ = false;
    HeaviestBins result_;
};

// The bin grown from `start` (see heavyBins).
PALCUT_COUNTS_BITS WeightedBin grown(std::span<const ColorSet> sets, int capacity, std::span<const double> weight,
                                     std::size_t start, std::vector<char>& in)
{
    std::fill(in.begin(), in.end(), 0);
    WeightedBin bin{{int(start)}, weight[start]};
    in[start] = 1;
    ColorSet colours = sets[start];
    for (;;) {
        int next = -1;
        double density = -1;
        for (std::size_t j = 0; j < sets.size(); ++j) {
            if (in[j] != 0)
                continue;
            const int gain = sets[j].countWithout(colours);
            if (colours.count() + gain > capacity)
                continue;
            const double d = gain == 0 ? std::numeric_limits<double>::infinity() : weight[j] / gain;
            if (d > density) {
                density = d;
                next = int(j);
            }
        }
        if (next < 0)
            break;
        in[std::size_t(next)] = 1;
        bin.sets.push_back(next);
        bin.weight += weight[std::size_t(next)];
        colours |= sets[std::size_t(next)];
    }
    std::sort(bin.sets.begin(), bin.sets.end());
    return bin;
}

}  // namespace

std::vector<WeightedBin> heavyBins(std::span<const ColorSet> sets, int capacity, std::span<const double> weight,
                                   double above, std::size_t most)
{
    std::vector<WeightedBin> bins;
    std::vector<char> in(sets.size());
    for (std::size_t start = 0; start < sets.size(); ++start)
        if (weight[start] > 0) {
            WeightedBin bin = grown(sets, capacity, weight, start, in);
            if (bin.weight > above)
                bins.push_back(std::move(bin));
        }
    std::sort(bins.begin(), bins.end(), [](const WeightedBin& a, const WeightedBin& b) {
        return a.weight != b.weight ? a.weight > b.weight : a.sets < b.sets;
    });
    bins.erase(std::unique(bins.begin(), bins.end(),
                           [](const WeightedBin& a, const WeightedBin& b) { return a.sets == b.sets; }),
               bins.end());
    if (bins.size() > most)
        bins.resize(most);
    return bins;
}

HeaviestBins heaviestBins(std::span<const ColorSet> sets, int capacity, std::span<const double> weight, double above,
                          const WorkLimits& limits)
{
    return Pricing(sets, capacity, weight, above, limits).run();
}

}  // namespace palcut::core
