#include "core/plan/PackBinCover.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <numeric>
#include <vector>

namespace palcut::core {
namespace {

// The clock is read once every this many nodes.
constexpr long long NodesPerClockRead = 64;
// Rounding of the bound allows for the error of sums in floating point.
constexpr double Slack = 1e-6;

// Sets as rows of bits.
class Bits {
public:
    explicit Bits(std::size_t sets) : words_((sets + 63) / 64, 0) {}
    void add(std::size_t set) { words_[set / 64] |= std::uint64_t(1) << (set % 64); }
    bool has(std::size_t set) const { return (words_[set / 64] >> (set % 64) & 1) != 0; }
    void remove(const Bits& other)
    {
        for (std::size_t w = 0; w < words_.size(); ++w)
            words_[w] &= ~other.words_[w];
    }
    // How many of this row `among` holds too.
    PALCUT_COUNTS_BITS int countIn(const Bits& among) const
    {
        int n = 0;
        for (std::size_t w = 0; w < words_.size(); ++w)
            n += std::popcount(words_[w] & among.words_[w]);
        return n;
    }
    // Whether every set of this row that `among` holds, `other` holds too.
    bool within(const Bits& other, const Bits& among) const
    {
        for (std::size_t w = 0; w < words_.size(); ++w)
            if ((words_[w] & among.words_[w] & ~other.words_[w]) != 0)
                return false;
        return true;
    }
    template <typename Work>
    void forEachIn(const Bits& among, Work&& work) const
    {
        for (std::size_t w = 0; w < words_.size(); ++w)
            for (std::uint64_t bits = words_[w] & among.words_[w]; bits != 0; bits &= bits - 1)
                work(w * 64 + std::size_t(std::countr_zero(bits)));
    }

private:
    std::vector<std::uint64_t> words_;
};

class BinCover {
public:
    BinCover(const CoverMaster& master, std::size_t sets, int below, const WorkLimits& limits)
        : sets_(sets),
          below_(below),
          limits_(limits),
          weight_(master.weights()),
          holders_(sets),
          left_(sets)
    {
        // Over its value, the relaxation allows the packing this much of its
        // bins' reduced costs in all.
        allowance_ = below - 1 - std::accumulate(weight_.begin(), weight_.end(), 0.0) + Slack;
        const std::vector<double> share = master.shares();
        for (std::size_t c = 0; c < master.bins(); ++c) {
            Bits bin(sets);
            double cost = 1;
            for (const int s : master.bin(c)) {
                bin.add(std::size_t(s));
                cost -= weight_[std::size_t(s)];
            }
            // A bin that costs more than the allowance is in no such packing.
            if (cost > allowance_)
                continue;
            for (const int s : master.bin(c))
                holders_[std::size_t(s)].push_back(bins_.size());
            cost_.push_back(std::max(0.0, cost));
            share_.push_back(share[c]);
            bins_.push_back(std::move(bin));
        }
        for (std::size_t s = 0; s < sets; ++s)
            left_.add(s);
    }

    std::optional<Packing> run()
    {
        if (!cover(int(sets_)))
            return std::nullopt;
        Packing packing{std::vector<int>(sets_, -1), int(taken_.size())};
        for (std::size_t k = 0; k < taken_.size(); ++k)
            for (std::size_t s = 0; s < sets_; ++s)
                if (packing.binOf[s] < 0 && bins_[taken_[k]].has(s))
                    packing.binOf[s] = int(k);
        return packing;
    }

private:
    // Covers the `left` sets not yet covered; false when it cannot, or when
    // the search stopped at its limits.
    bool cover(int left)
    {
        if (left == 0)
            return true;
        if (stopped_ || limits_.reached(nodes_++, NodesPerClockRead)) {
            stopped_ = true;
            return false;
        }
        if (!mayCover(below_ - 1 - int(taken_.size())))
            return false;
        for (const std::size_t c : choices()) {
            const Bits before = left_;
            const int covered = bins_[c].countIn(left_);
            left_.remove(bins_[c]);
            taken_.push_back(c);
            const double spentBefore = spent_;
            spent_ += cost_[c];
            if (cover(left - covered))
                return true;
            spent_ = spentBefore;
            taken_.pop_back();
            left_ = before;
            if (stopped_)
                return false;
        }
        return false;
    }

    // Whether `room` bins more may cover the sets left: each bin holds no
    // more weight than 1, nor more of them than the most a bin holding it has.
    bool mayCover(int room) const
    {
        if (room <= 0)
            return false;
        std::vector<int> most(sets_, 0);
        for (std::size_t c = 0; c < bins_.size(); ++c)
            if (spent_ + cost_[c] <= allowance_) {
                const int n = bins_[c].countIn(left_);
                bins_[c].forEachIn(left_, [&](std::size_t s) { most[s] = std::max(most[s], n); });
            }
        double bySize = 0;
        double byWeight = 0;
        for (std::size_t s = 0; s < sets_; ++s)
            if (left_.has(s)) {
                if (most[s] == 0)
                    return false;
                bySize += 1.0 / most[s];
                byWeight += weight_[s];
            }
        return std::max(bySize, byWeight) <= room + Slack;
    }

    // The bins to try for the set left that the fewest bins hold, best first.
    std::vector<std::size_t> choices() const
    {
        std::size_t set = sets_;
        for (std::size_t s = 0; s < sets_; ++s)
            if (left_.has(s) && (set == sets_ || holders_[s].size() < holders_[set].size()))
                set = s;
        std::vector<std::size_t> kept;
        const std::vector<std::size_t>& holders = holders_[set];
        for (const std::size_t c : holders) {
            if (spent_ + cost_[c] > allowance_)
                continue;
            // Of bins that cover the same sets, the first is kept.
            const bool dominated = std::any_of(holders.begin(), holders.end(), [&](std::size_t d) {
                return d != c && spent_ + cost_[d] <= allowance_ && bins_[c].within(bins_[d], left_) &&
                    (d < c || !bins_[d].within(bins_[c], left_));
            });
            if (!dominated)
                kept.push_back(c);
        }
        std::stable_sort(kept.begin(), kept.end(), [&](std::size_t a, std::size_t b) {
            if (share_[a] != share_[b])
                return share_[a] > share_[b];
            return bins_[a].countIn(left_) > bins_[b].countIn(left_);
        });
        return kept;
    }

    std::size_t sets_;
    int below_;
    WorkLimits limits_;
    std::vector<double> weight_;  // of each set, its dual value
    std::vector<double> share_;  // of each bin, in the last solution
    std::vector<double> cost_;  // of each bin, reduced
    double allowance_ = 0;
    double spent_ = 0;  // of the allowance, by the bins taken
    std::vector<Bits> bins_;  // those the allowance lets in
    std::vector<std::vector<std::size_t>> holders_;  // for each set, the bins holding it
    Bits left_;  // the sets still to cover
    std::vector<std::size_t> taken_;
    long long nodes_ = 0;
    bool stopped_ = false;
};

}  // namespace

std::optional<Packing> coverByKnownBins(const CoverMaster& master, std::size_t sets, int below,
                                        const WorkLimits& limits)
{
    return BinCover(master, sets, below, limits).run();
}

}  // namespace palcut::core
