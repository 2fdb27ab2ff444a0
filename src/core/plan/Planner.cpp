#include "core/plan/Planner.h"

#include "core/cut/IndexedCut.h"
#include "core/plan/PieceColors.h"
#include "core/plan/PlanInputs.h"

#include <algorithm>
#include <stdexcept>
#include <tuple>

namespace palcut::core {

bool beforeByPlace(const PlanPieces& pieces, std::size_t a, std::size_t b)
{
    const Rect& x = pieces.rects[a];
    const Rect& y = pieces.rects[b];
    const std::string_view nameA = pieces.name(a);
    const std::string_view nameB = pieces.name(b);
    return std::tie(x.top, x.left, nameA, a) < std::tie(y.top, y.left, nameB, b);
}

std::vector<std::size_t> piecesByPlace(const PlanPieces& pieces)
{
    std::vector<std::size_t> order(pieces.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return beforeByPlace(pieces, a, b); });
    return order;
}

std::string listed(const std::vector<std::string>& items, std::size_t shown)
{
    std::string text;
    const std::size_t count = std::min(items.size(), shown);
    for (std::size_t k = 0; k < count; ++k) {
        if (k > 0)
            text += k + 1 == count && items.size() <= shown ? " and " : ", ";
        text += items[k];
    }
    if (items.size() > shown)
        text += " and " + std::to_string(items.size() - shown) + " more";
    return text;
}

namespace {

void checkRequest(const image::Bitmap& picture, const PlanPieces& pieces, const PlanRequest& request)
{
    if (request.colors < MinPlanColors || request.colors > MaxPlanColors)
        throw PlanError("a sub-palette holds " + std::to_string(MinPlanColors) + " to " +
                        std::to_string(MaxPlanColors) + " colours, not " + std::to_string(request.colors));
    if (request.first && (*request.first < 0 || *request.first >= PaletteSize))
        throw PlanError("there is no palette index " + std::to_string(*request.first) + " to keep first");
    if (request.maxPalettes && *request.maxPalettes < 1)
        throw PlanError("at least one sub-palette is needed, not a maximum of " + std::to_string(*request.maxPalettes));
    const Rect whole{0, 0, picture.width(), picture.height()};
    if (pieces.named() && pieces.names.size() != pieces.size())
        throw std::invalid_argument("the regions to plan and their names do not match");
    for (const Rect& rect : pieces.rects)
        // The pieces' pixels are read straight from the picture's rows.
        if (picture.pixelFormat() != image::PixelFormat::pf8bit || rect.empty() || whole.intersected(rect) != rect)
            throw std::invalid_argument("a piece to plan lies outside the 8-bit picture");
}

PalettePlan planFrom(const image::Bitmap& picture, const PlanPieces& pieces, const PlanRequest& request,
                     PieceIndices indices)
{
    const IndexedCut cut(picture);
    PlanInputs inputs{picture, pieces, cut.firstEntries(), std::nullopt, {}, {}, {}};
    if (request.first)
        inputs.first = inputs.firstEntries[std::size_t(*request.first)];
    inputs.setOf = std::move(indices.setOf);
    inputs.indices = std::move(indices.sets);
    for (const ColorSet& set : inputs.indices)
        inputs.colours.push_back(colorsOf(set, inputs.firstEntries));
    return request.mode == PlanMode::Sheet ? planSheetBanks(inputs, request) : planPacked(inputs, request);
}

}  // namespace

PalettePlan planPalettes(const image::Bitmap& picture, const PlanPieces& pieces, const PlanRequest& request)
{
    checkRequest(picture, pieces, request);
    return planFrom(picture, pieces, request, pieceIndices(picture, pieces.rects));
}

PalettePlan planPalettes(const image::Bitmap& picture, const PlanPieces& pieces, const PlanRequest& request,
                         PieceIndices indices)
{
    checkRequest(picture, pieces, request);
    if (indices.setOf.size() != pieces.size() || std::any_of(indices.setOf.begin(), indices.setOf.end(), [&](int set) {
            return set < 0 || std::size_t(set) >= indices.sets.size();
        }))
        throw std::invalid_argument("the sets of indices given are not the pieces'");
    return planFrom(picture, pieces, request, std::move(indices));
}

}  // namespace palcut::core
