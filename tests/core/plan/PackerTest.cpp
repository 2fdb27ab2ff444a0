// Packing colour sets into the fewest sub-palettes: folding, the quick
// packings' known weakness, the lower bounds, and the packer's answers
// checked against a brute-force search on small random cases.
#include "BruteForcePacking.h"

#include "core/plan/PackBinCover.h"
#include "core/plan/PackBounds.h"
#include "core/plan/PackDive.h"
#include "core/plan/PackHeuristics.h"
#include "core/plan/PackPricing.h"
#include "core/plan/PackProblem.h"
#include "core/plan/PackRelaxation.h"
#include "core/plan/Packer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numeric>
#include <random>
#include <vector>

namespace palcut::core {
namespace {

using test::BruteForcePacking;

ColorSet setOf(std::initializer_list<int> indices)
{
    ColorSet set;
    for (const int i : indices)
        set.add(i);
    return set;
}

// Every set inside its bin, every bin within the capacity, the bins' colours
// exactly the union of their sets'.
void expectValid(std::span<const ColorSet> sets, const PackResult& result, int capacity)
{
    ASSERT_EQ(result.binOf.size(), sets.size());
    std::vector<ColorSet> unions(result.bins.size());
    for (std::size_t i = 0; i < sets.size(); ++i) {
        const int bin = result.binOf[i];
        ASSERT_GE(bin, 0);
        ASSERT_LT(std::size_t(bin), result.bins.size());
        EXPECT_TRUE(sets[i].subsetOf(result.bins[std::size_t(bin)])) << "set " << i;
        unions[std::size_t(bin)] |= sets[i];
    }
    for (std::size_t b = 0; b < result.bins.size(); ++b) {
        EXPECT_LE(result.bins[b].count(), capacity) << "bin " << b;
        EXPECT_EQ(result.bins[b], unions[b]) << "bin " << b;
    }
}

TEST(FoldSets, DuplicatesAndSubsetsFoldIntoTheSetsThatHoldThem)
{
    const std::vector<ColorSet> pieces{setOf({1, 2}), setOf({1, 2, 3}), setOf({4}), setOf({1, 2}),
                                       setOf({3}),    setOf({4, 5}),    setOf({6})};
    const FoldedSets folded = foldSets(pieces);
    // The largest first; {6} is no one's subset.
    EXPECT_EQ(folded.sets, (std::vector<ColorSet>{setOf({1, 2, 3}), setOf({4, 5}), setOf({6})}));
    EXPECT_EQ(folded.setOf, (std::vector<int>{0, 0, 1, 0, 0, 1, 2}));
}

TEST(FoldSets, TheFoldedSetsDoNotDependOnThePiecesOrder)
{
    std::vector<ColorSet> pieces{setOf({1, 2}), setOf({2, 3}), setOf({1, 3}), setOf({5, 6}), setOf({1, 2, 3})};
    const FoldedSets folded = foldSets(pieces);
    std::reverse(pieces.begin(), pieces.end());
    EXPECT_EQ(foldSets(pieces).sets, folded.sets);
}

// Two-colour tiles of two sub-palettes of 4, {0-3} and {4-7}, in an order
// that has first fit join colours of both.
std::vector<ColorSet> twoColourTiles()
{
    return {setOf({0, 1}), setOf({4, 5}), setOf({2, 3}), setOf({6, 7}), setOf({0, 2}),
            setOf({4, 6}), setOf({1, 3}), setOf({5, 7}), setOf({0, 3}), setOf({5, 6})};
}

TEST(Packer, TwoColourTilesThatFitTwoSubPalettesOfFourGetTwo)
{
    const std::vector<ColorSet> tiles = twoColourTiles();
    std::vector<int> order(tiles.size());
    std::iota(order.begin(), order.end(), 0);
    // The order misleads first fit: that is what the search must undo.
    ASSERT_GT(firstFit(tiles, order, 4).bins, 2);

    const FoldedSets folded = foldSets(tiles);
    const PackResult result = packSets(folded.sets, {4, std::chrono::duration<double>(1.0)});
    expectValid(folded.sets, result, 4);
    EXPECT_EQ(result.bins, (std::vector<ColorSet>{setOf({0, 1, 2, 3}), setOf({4, 5, 6, 7})}));
    EXPECT_TRUE(result.optimal);
    EXPECT_EQ(result.lowerBound, 2);
}

TEST(Packer, EveryOrderOfThePiecesGetsTheSamePacking)
{
    std::vector<ColorSet> tiles = twoColourTiles();
    const auto packed = [&] {
        const FoldedSets folded = foldSets(tiles);
        return packSets(folded.sets, {4, std::chrono::duration<double>(1.0)}).bins;
    };
    const std::vector<ColorSet> first = packed();
    std::mt19937 shuffle(7);
    for (int round = 0; round < 20; ++round) {
        std::shuffle(tiles.begin(), tiles.end(), shuffle);
        EXPECT_EQ(packed(), first);
    }
}

TEST(LowerBound, SetsThatPairwiseCannotShareNeedABinEach)
{
    // Each pair of the first three makes 5 colours, over 4; the last fits anywhere.
    const std::vector<ColorSet> sets{setOf({0, 1, 2}), setOf({3, 4, 5}), setOf({0, 6, 7}), setOf({8})};
    const LowerBound bound = lowerBound(sets, 4);
    EXPECT_EQ(bound.bins, 3);
    EXPECT_EQ(bound.forcing, (std::vector<int>{0, 1, 2}));
}

TEST(LowerBound, ColourSlotsCountTheCliquesColoursOnceASet)
{
    // {0,1,2,3} and {0,1,4,5} cannot share a bin of 5 (6 colours): their slots
    // are 8, and colours 6 to 9 need 4 more: 12 slots, 3 bins of 5, where the
    // colours alone (10) would say 2 and the clique 2.
    const std::vector<ColorSet> sets{setOf({0, 1, 2, 3}), setOf({0, 1, 4, 5}), setOf({6}),
                                     setOf({7}),          setOf({8}),          setOf({9})};
    const LowerBound bound = lowerBound(sets, 5);
    EXPECT_EQ(bound.bins, 3);
    EXPECT_EQ(bound.forcing, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(BruteForcePacking(sets, 5).fewestBins(), 3);
}

// Small random cases for the brute force: up to 9 sets of colours out of
// up to 15, in bins of 3 to 7, folded.
std::vector<ColorSet> smallCase(std::mt19937& random, int& capacity)
{
    const int colours = 5 + int(random() % 10);
    capacity = 3 + int(random() % 5);
    std::vector<ColorSet> sets;
    for (int i = 0; i < 1 + int(random() % 9); ++i) {
        ColorSet set;
        const int size = 1 + int(random() % unsigned(std::min(capacity, colours)));
        while (set.count() < size)
            set.add(int(random() % unsigned(colours)));
        sets.push_back(set);
    }
    return foldSets(sets).sets;
}

// A packing of a bin a set, the relaxation's first bins.
Packing binEach(std::size_t sets)
{
    Packing packing{std::vector<int>(sets), int(sets)};
    std::iota(packing.binOf.begin(), packing.binOf.end(), 0);
    return packing;
}

const RelaxationLimits unlimited{1000, 1 << 20, PlanClock::time_point::max()};

// The heaviest bin by trying every subset of the sets.
double heaviestByBruteForce(std::span<const ColorSet> sets, int capacity, std::span<const double> weight)
{
    double heaviest = 0;
    for (unsigned subset = 0; subset < (1u << sets.size()); ++subset) {
        ColorSet colours;
        double total = 0;
        for (std::size_t i = 0; i < sets.size(); ++i)
            if ((subset >> i & 1) != 0) {
                colours |= sets[i];
                total += weight[i];
            }
        if (colours.count() <= capacity)
            heaviest = std::max(heaviest, total);
    }
    return heaviest;
}

TEST(Pricing, TheHeaviestBinIsFoundAndNoneWeighsMoreThanItSays)
{
    std::mt19937 random(5);
    for (int round = 0; round < 300; ++round) {
        int capacity = 0;
        const std::vector<ColorSet> sets = smallCase(random, capacity);
        std::vector<double> weight;
        for (std::size_t i = 0; i < sets.size(); ++i)
            weight.push_back(double(random() % 100) / 37.0);
        const double heaviest = heaviestByBruteForce(sets, capacity, weight);
        SCOPED_TRACE("round " + std::to_string(round));
        const HeaviestBins complete = heaviestBins(sets, capacity, weight, 0, {1 << 20, PlanClock::time_point::max()});
        ASSERT_TRUE(complete.complete);
        EXPECT_NEAR(complete.most, heaviest, 1e-9);
        for (const WeightedBin& bin : complete.found) {
            ColorSet colours;
            double total = 0;
            for (const int i : bin.sets) {
                colours |= sets[std::size_t(i)];
                total += weight[std::size_t(i)];
            }
            EXPECT_LE(colours.count(), capacity);
            EXPECT_NEAR(bin.weight, total, 1e-9);
        }
        // Cut short after a few nodes, it still bounds the heaviest from above.
        EXPECT_GE(heaviestBins(sets, capacity, weight, 0, {3, PlanClock::time_point::max()}).most, heaviest - 1e-9);
        for (const WeightedBin& bin : heavyBins(sets, capacity, weight, 0, 4))
            EXPECT_LE(bin.weight, heaviest + 1e-9);
    }
}

// Seven sets of three colours out of seven, each pair sharing one colour (the
// lines of the Fano plane), in bins of 5: two sets fit together (5 colours),
// three never do, so 4 bins are needed. No two conflict, so cliques say 1
// and the colours 2; weights of 1/2 each over a heaviest bin of 1 say 3.5: 4.
TEST(Relaxation, SeesWhatCliquesAndSlotsCannot)
{
    const std::vector<ColorSet> lines{setOf({0, 1, 2}), setOf({0, 3, 4}), setOf({0, 5, 6}), setOf({1, 3, 5}),
                                      setOf({1, 4, 6}), setOf({2, 3, 6}), setOf({2, 4, 5})};
    EXPECT_EQ(lowerBound(lines, 5).bins, 2);
    EXPECT_EQ(relaxationBound(lines, 5, binEach(lines.size()), 2, 7, unlimited).bins, 4);
    EXPECT_EQ(BruteForcePacking(lines, 5).fewestBins(), 4);
}

TEST(Relaxation, NeverExceedsTheFewestBinsOnSmallRandomCases)
{
    std::mt19937 random(77);
    for (int round = 0; round < 300; ++round) {
        int capacity = 0;
        const std::vector<ColorSet> sets = smallCase(random, capacity);
        const int fewest = BruteForcePacking(sets, capacity).fewestBins();
        // Asked to prove more than there is, it must stop at the truth at most.
        const Relaxation relaxed = [&] {
            CoverMaster master(sets.size());
            addBins(master, binEach(sets.size()));
            return relax(master, sets, capacity, 0, fewest + 2, unlimited);
        }();
        SCOPED_TRACE("round " + std::to_string(round));
        EXPECT_LE(relaxed.bins, fewest);
        EXPECT_LE(relaxationBound(sets, capacity, binEach(sets.size()), 0, fewest + 2, unlimited).bins, fewest);
        // The bound it proves is its value rounded up at the most.
        EXPECT_LE(relaxed.bins, int(std::ceil(relaxed.value + 1e-6)));
    }
}

TEST(Dive, GivesValidPackingsUnderTheCountAsked)
{
    std::mt19937 random(31);
    int dived = 0;
    for (int round = 0; round < 200; ++round) {
        int capacity = 0;
        const std::vector<ColorSet> sets = smallCase(random, capacity);
        CoverMaster master(sets.size());
        addBins(master, binEach(sets.size()));
        relax(master, sets, capacity, 0, int(sets.size()), unlimited);
        const std::optional<Packing> packing =
            dive(master, sets, capacity, int(sets.size()) + 1, {5, PlanClock::time_point::max()});
        SCOPED_TRACE("round " + std::to_string(round));
        if (!packing)
            continue;
        ++dived;
        EXPECT_TRUE(fits(sets, *packing, capacity));
        EXPECT_LE(packing->bins, int(sets.size()));
        EXPECT_GE(packing->bins, BruteForcePacking(sets, capacity).fewestBins());
    }
    // A bin a set is always within reach: most dives end.
    EXPECT_GT(dived, 150);
}

// With every bin that fits known to the relaxation, the search over known
// bins is a complete one: it finds the fewest and proves there are no fewer,
// so its allowance and bounds cut off no packing they should not.
TEST(BinCover, FindsTheFewestBinsWhenEveryBinIsKnown)
{
    std::mt19937 random(12);
    for (int round = 0; round < 200; ++round) {
        int capacity = 0;
        const std::vector<ColorSet> sets = smallCase(random, capacity);
        CoverMaster master(sets.size());
        for (unsigned subset = 1; subset < (1u << sets.size()); ++subset) {
            ColorSet colours;
            std::vector<int> bin;
            for (std::size_t i = 0; i < sets.size(); ++i)
                if ((subset >> i & 1) != 0) {
                    colours |= sets[i];
                    bin.push_back(int(i));
                }
            if (colours.count() <= capacity)
                master.add(bin);
        }
        ASSERT_TRUE(master.solve());
        const int fewest = BruteForcePacking(sets, capacity).fewestBins();
        const WorkLimits unlimitedNodes{1 << 20, PlanClock::time_point::max()};
        SCOPED_TRACE("round " + std::to_string(round));
        const std::optional<Packing> packing = coverByKnownBins(master, sets.size(), fewest + 1, unlimitedNodes);
        ASSERT_TRUE(packing.has_value());
        EXPECT_EQ(packing->bins, fewest);
        EXPECT_TRUE(fits(sets, *packing, capacity));
        EXPECT_FALSE(coverByKnownBins(master, sets.size(), fewest, unlimitedNodes).has_value());
    }
}

TEST(Packer, NoTimeAtAllStillGivesAValidPackingAndATrueBound)
{
    const std::vector<ColorSet> tiles = twoColourTiles();
    const FoldedSets folded = foldSets(tiles);
    const PackResult result = packSets(folded.sets, {4, std::chrono::duration<double>(0.0)});
    expectValid(folded.sets, result, 4);
    EXPECT_LE(result.lowerBound, 2);
    EXPECT_EQ(result.optimal, int(result.bins.size()) == result.lowerBound);
}

// Random cases small enough for the brute force: the packer's count is the
// fewest, its bound never above it, and "optimal" only when it is.
TEST(Packer, MatchesTheBruteForceOnSmallRandomCases)
{
    std::mt19937 random(2024);
    for (int round = 0; round < 400; ++round) {
        const int colours = 4 + int(random() % 12);
        const int capacity = 2 + int(random() % 6);
        const int count = 1 + int(random() % 9);
        std::vector<ColorSet> pieces;
        for (int i = 0; i < count; ++i) {
            ColorSet set;
            const int size = 1 + int(random() % unsigned(std::min(capacity, colours)));
            while (set.count() < size)
                set.add(int(random() % unsigned(colours)));
            pieces.push_back(set);
        }
        const FoldedSets folded = foldSets(pieces);
        const PackResult result = packSets(folded.sets, {capacity, std::chrono::duration<double>(1.0)});
        SCOPED_TRACE("round " + std::to_string(round));
        expectValid(folded.sets, result, capacity);
        const int fewest = BruteForcePacking(pieces, capacity).fewestBins();
        EXPECT_LE(result.lowerBound, fewest);
        EXPECT_EQ(int(result.bins.size()), fewest);
        EXPECT_TRUE(result.optimal);
        for (std::size_t p = 0; p < pieces.size(); ++p)
            EXPECT_TRUE(pieces[p].subsetOf(result.bins[std::size_t(result.binOf[std::size_t(folded.setOf[p])])]));
    }
}

// Larger cases, beyond the brute force: whatever the budget, the answer is
// valid and its bound is below every packing the quick ones find.
TEST(Packer, LargerCasesAreValidAndTheirBoundHolds)
{
    std::mt19937 random(99);
    for (int round = 0; round < 40; ++round) {
        const int capacity = 4 + int(random() % 12);
        std::vector<ColorSet> pieces;
        for (int i = 0; i < 60; ++i) {
            ColorSet set;
            const int size = 1 + int(random() % unsigned(capacity));
            while (set.count() < size)
                set.add(int(random() % 40u));
            pieces.push_back(set);
        }
        const FoldedSets folded = foldSets(pieces);
        const PackResult result = packSets(folded.sets, {capacity, std::chrono::duration<double>(0.02)});
        SCOPED_TRACE("round " + std::to_string(round));
        expectValid(folded.sets, result, capacity);
        std::vector<int> order(folded.sets.size());
        std::iota(order.begin(), order.end(), 0);
        EXPECT_LE(int(result.bins.size()), firstFit(folded.sets, order, capacity).bins);
        EXPECT_LE(result.lowerBound, int(result.bins.size()));
        EXPECT_EQ(result.optimal, result.lowerBound == int(result.bins.size()));
    }
}

}  // namespace
}  // namespace palcut::core
