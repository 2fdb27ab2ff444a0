#include "core/sets/SetPalettes.h"

#include "core/cut/IndexedCut.h"
#include "core/palette/PaletteTable.h"
#include "core/palette/UsedColors.h"
#include "core/plan/PieceColors.h"
#include "core/plan/Planner.h"
#include "core/regions/RegionNames.h"

#include <algorithm>
#include <unordered_map>

namespace palcut::core {

namespace {

// The sets the regions fall into: each region's set, and each set's name for messages.
struct Sets {
    std::vector<int> setOf;
    std::vector<std::string> labels;
};

Sets setsOf(std::span<const NamedRegion> regions, std::span<const Animation> animations, SetPalette palette)
{
    Sets sets;
    sets.setOf.assign(regions.size(), -1);
    if (palette == SetPalette::All) {
        std::fill(sets.setOf.begin(), sets.setOf.end(), 0);
        sets.labels.push_back("the set of all regions");
        return sets;
    }
    if (palette == SetPalette::Animation)
        for (const Animation& animation : animations) {
            for (const std::size_t frame : animation.frames)
                sets.setOf[frame] = int(sets.labels.size());
            sets.labels.push_back("the animation " + quotedName(animation.name));
        }
    for (std::size_t i = 0; i < regions.size(); ++i)
        if (sets.setOf[i] < 0) {
            sets.setOf[i] = int(sets.labels.size());
            sets.labels.push_back("the region " + quotedName(regions[i].name));
        }
    return sets;
}

// Each set's colours, each as the lowest entry of its colour.
std::vector<ColorSet> setColours(const image::Bitmap& picture, std::span<const NamedRegion> regions, const Sets& sets,
                                 const FirstEntryMap& firstEntries)
{
    std::vector<Rect> rects;
    rects.reserve(regions.size());
    for (const NamedRegion& region : regions)
        rects.push_back(region.rect);
    const PieceIndices indices = pieceIndices(picture, rects);
    std::vector<ColorSet> distinct;
    distinct.reserve(indices.sets.size());
    for (const ColorSet& set : indices.sets)
        distinct.push_back(colorsOf(set, firstEntries));
    std::vector<ColorSet> colours(sets.labels.size());
    for (std::size_t i = 0; i < regions.size(); ++i)
        colours[std::size_t(sets.setOf[i])] |= distinct[std::size_t(indices.setOf[i])];
    return colours;
}

void checkSizes(const std::vector<ColorSet>& colours, const Sets& sets, std::optional<int> first, int k)
{
    if (k < MinPlanColors || k > MaxPlanColors)
        throw PlanError("a sub-palette holds " + std::to_string(MinPlanColors) + " to " +
                        std::to_string(MaxPlanColors) + " colours, not " + std::to_string(k));
    for (std::size_t s = 0; s < colours.size(); ++s) {
        ColorSet others = colours[s];
        if (first)
            others.remove(*first);
        const int count = others.count();
        if (count + (first ? 1 : 0) <= k)
            continue;
        const std::string uses = sets.labels[s] + " uses " + std::to_string(count) + " colours";
        throw PlanError((first ? uses + " besides the kept-first one, " + std::to_string(count + 1) + " with it" : uses) +
                        ", more than the " + std::to_string(k) + " a sub-palette holds");
    }
}

// A palette of each set: its colours in the order of their index, the
// kept-first one at entry 0; sets of the same colours share theirs.
PalettePlan unionPlan(const std::vector<ColorSet>& colours, const Sets& sets, std::optional<int> first,
                      const FirstEntryMap& firstEntries)
{
    PalettePlan plan;
    std::unordered_map<ColorSet, int, ColorSetHash> paletteOf;
    std::vector<int> paletteOfSet;
    for (const ColorSet& set : colours) {
        const auto [at, added] = paletteOf.try_emplace(set, int(plan.palettes.size()));
        paletteOfSet.push_back(at->second);
        if (!added)
            continue;
        std::vector<int> palette;
        if (first)
            palette.push_back(*first);
        set.forEach([&](int c) {
            if (c != first)
                palette.push_back(c);
        });
        plan.entryOf.push_back(entriesOf(palette, firstEntries));
        plan.palettes.push_back(std::move(palette));
    }
    for (const int set : sets.setOf)
        plan.paletteOf.push_back(paletteOfSet[std::size_t(set)]);
    plan.optimal = true;
    plan.lowerBound = int(plan.palettes.size());
    return plan;
}

// The sets planned into the fewest sub-palettes. The planner's pieces are
// rectangles of a picture: each set is handed to it as a row of a picture
// of the sheet's palette holding each of its colours once.
PalettePlan packedPlan(const image::Bitmap& picture, const std::vector<ColorSet>& colours, const Sets& sets,
                       const SetPaletteRequest& request)
{
    int widest = 1;
    for (const ColorSet& set : colours)
        widest = std::max(widest, set.count());
    image::Bitmap rows = image::Bitmap::indexed(8, widest, int(colours.size()));
    const PaletteTable table = paletteTableOf(picture);
    rows.setPalette(table);
    rows.setAlpha(picture.alpha());
    PlanPieces pieces;
    for (std::size_t s = 0; s < colours.size(); ++s) {
        std::uint8_t* row = rows.scanLine(int(s));
        int x = 0;
        colours[s].forEach([&](int c) { row[x++] = std::uint8_t(c); });
        pieces.rects.push_back({0, int(s), x, 1});
        pieces.names.push_back(sets.labels[s]);
    }
    PlanRequest planned;
    planned.colors = *request.colors;
    planned.first = request.first;
    planned.budget = request.budget;
    PalettePlan bySet = planPalettes(rows, pieces, planned);
    std::vector<int> paletteOf;
    paletteOf.reserve(sets.setOf.size());
    for (const int set : sets.setOf)
        paletteOf.push_back(bySet.paletteOf[std::size_t(set)]);
    bySet.paletteOf = std::move(paletteOf);
    return bySet;
}

}  // namespace

std::optional<PalettePlan> planSetPalettes(const image::Bitmap& picture, std::span<const NamedRegion> regions,
                                           std::span<const Animation> animations, const SetPaletteRequest& request)
{
    if (request.palette == SetPalette::File && !request.colors)
        return std::nullopt;
    const IndexedCut cut(picture);
    const FirstEntryMap& firstEntries = cut.firstEntries();
    std::optional<int> first;
    if (request.first)
        first = firstEntries[std::size_t(*request.first)];
    const Sets sets = setsOf(regions, animations, request.palette);
    const std::vector<ColorSet> colours = setColours(picture, regions, sets, firstEntries);
    if (!request.colors)
        return unionPlan(colours, sets, first, firstEntries);
    checkSizes(colours, sets, first, *request.colors);
    return packedPlan(picture, colours, sets, request);
}

OutputPlan setOutputPlan(const PalettePlan& plan, std::size_t region, const OutputChoice& choice)
{
    OutputPlan output = plannedOutput(plan, region);
    if (!choice.depth)
        return output;
    output.bitsPerPixel = *choice.depth;
    const std::size_t capacity = std::size_t(1) << output.bitsPerPixel;
    if (output.sourceIndex.size() > capacity)
        throw OutputError("its palette holds " + std::to_string(output.sourceIndex.size()) + " colours, more than " +
                          bitsPerPixelText(output.bitsPerPixel) + " can hold (" + std::to_string(capacity) + ")");
    return output;
}

}  // namespace palcut::core
