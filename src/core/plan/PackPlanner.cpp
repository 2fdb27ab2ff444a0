#include "core/plan/PackBounds.h"
#include "core/plan/PackProblem.h"
#include "core/plan/Packer.h"
#include "core/plan/PlanInputs.h"

#include <algorithm>

namespace palcut::core {

namespace {

// A piece with more colours than a sub-palette holds is refused, the first
// by place; `sets` are the distinct sets' colours.
void checkSizes(const PlanInputs& inputs, const std::vector<ColorSet>& sets, const PlanRequest& request)
{
    const int room = request.colors - (inputs.first ? 1 : 0);
    if (std::none_of(sets.begin(), sets.end(), [&](const ColorSet& set) { return set.count() > room; }))
        return;
    const auto countOf = [&](std::size_t piece) { return sets[std::size_t(inputs.setOf[piece])].count(); };
    const long long first = firstByPlace(inputs.pieces, [&](std::size_t p) { return countOf(p) > room; });
    const int count = countOf(std::size_t(first));
    const std::string piece = pieceText(inputs.pieces, std::size_t(first));
    if (inputs.first)
        throw PlanError(piece + " uses " + std::to_string(count) + " colours besides the kept-first one, " +
                        std::to_string(count + 1) + " with it, more than the " + std::to_string(request.colors) +
                        " a sub-palette holds");
    throw PlanError(piece + " uses " + std::to_string(count) + " colours, more than the " +
                    std::to_string(request.colors) + " a sub-palette holds");
}

// The pieces behind the bound's sets: for each, the first piece by place of
// that set; listed by place.
std::vector<std::string> forcingPieces(const PlanInputs& inputs, const FoldedSets& folded,
                                       const std::vector<int>& forcing)
{
    const std::vector<std::size_t> byPlace = piecesByPlace(inputs.pieces);
    std::vector<int> rankOf(folded.sets.size(), -1);
    for (std::size_t rank = 0; rank < byPlace.size(); ++rank) {
        int& first = rankOf[std::size_t(folded.setOf[std::size_t(inputs.setOf[byPlace[rank]])])];
        if (first < 0)
            first = int(rank);
    }
    std::vector<int> ranks;
    for (const int set : forcing)
        ranks.push_back(rankOf[std::size_t(set)]);
    std::sort(ranks.begin(), ranks.end());
    std::vector<std::string> pieces;
    for (const int rank : ranks)
        pieces.push_back(pieceText(inputs.pieces, byPlace[std::size_t(rank)]));
    return pieces;
}

void checkMaximum(const PlanInputs& inputs, const FoldedSets& folded, const PackResult& packed,
                  const PlanRequest& request)
{
    const int found = int(packed.bins.size());
    if (!request.maxPalettes || found <= *request.maxPalettes)
        return;
    const std::string most = std::to_string(*request.maxPalettes);
    if (packed.lowerBound > *request.maxPalettes)
        throw PlanError("at least " + std::to_string(packed.lowerBound) + " sub-palettes are needed, more than " +
                        most + ", for " + listed(forcingPieces(inputs, folded, packed.forcing)));
    throw PlanError("no plan of " + most + " sub-palettes was found within the time allowed: the best found has " +
                    std::to_string(found) + ", and at least " + std::to_string(packed.lowerBound) + " are needed");
}

}  // namespace

PalettePlan planPacked(const PlanInputs& inputs, const PlanRequest& request)
{
    // The kept-first colour is in every sub-palette: it takes no part in packing.
    std::vector<ColorSet> sets = inputs.colours;
    if (inputs.first)
        for (ColorSet& set : sets)
            set.remove(*inputs.first);
    checkSizes(inputs, sets, request);

    const FoldedSets folded = foldSets(sets);
    const PackResult packed = packSets(folded.sets, {request.colors - (inputs.first ? 1 : 0), request.budget});
    checkMaximum(inputs, folded, packed, request);

    PalettePlan plan;
    plan.optimal = packed.optimal;
    plan.lowerBound = packed.lowerBound;
    std::vector<ColorSet> paletteColours;
    for (const ColorSet& bin : packed.bins) {
        std::vector<int> palette;
        if (inputs.first)
            palette.push_back(*inputs.first);
        bin.forEach([&](int c) { palette.push_back(c); });
        ColorSet colours = bin;
        if (inputs.first)
            colours.add(*inputs.first);
        paletteColours.push_back(colours);
        plan.entryOf.push_back(entriesOf(palette, inputs.firstEntries));
        plan.palettes.push_back(std::move(palette));
    }
    std::vector<int> planned;
    planned.reserve(inputs.pieces.size());
    for (const int set : inputs.setOf)
        planned.push_back(packed.binOf[std::size_t(folded.setOf[std::size_t(set)])]);
    plan.paletteOf = preferRepeats(inputs, paletteColours, plan.entryOf, std::move(planned));
    return plan;
}

}  // namespace palcut::core
