#include "core/targets/TileConversion.h"

#include "core/targets/TargetColours.h"
#include "core/targets/TargetError.h"

#include "base/Counted.h"

#include <cstdint>

namespace palcut::core {

namespace {

using base::counted;

// The pixels of the area that no whole tile covers, when there are any.
std::string leftOutNote(const Target& target, const TilePlanRequest& request, const PlannedTiles& planned,
                        const image::Bitmap& picture)
{
    const Rect area = request.area.value_or(Rect{0, 0, picture.width(), picture.height()});
    const int columns = area.width - planned.columns * target.tileWidth;
    const int rows = area.height - planned.rows * target.tileHeight;
    if (columns == 0 && rows == 0)
        return {};
    std::string parts;
    if (columns > 0)
        parts = counted(columns, "column") + " of pixels at the right";
    if (rows > 0)
        parts += (parts.empty() ? counted(rows, "row") + " of pixels" : ", " + counted(rows, "row")) + " at the bottom";
    return "left out of the area, as no whole " + std::to_string(target.tileWidth) + " x " +
        std::to_string(target.tileHeight) + " tile: " + parts;
}

}  // namespace

TileConversion convertTiles(const image::Bitmap& picture, const Target& target, const TileConversionRequest& request)
{
    if (request.baseTile < 0 || request.baseTile >= tileNumbers(target))
        throw TargetError("the base tile " + std::to_string(request.baseTile) +
                          " is not one of the tile numbers 0 to " + std::to_string(tileNumbers(target) - 1) + " that " +
                          std::string(target.name) + "'s map names");
    TileConversion conversion;
    conversion.planned = planTileForms(picture, target, request.plan);
    conversion.arranged =
        arrangeTiles(target, conversion.planned,
                     {.flips = request.flips, .baseTile = request.baseTile, .basePalette = request.plan.basePalette});
    conversion.planned.formOf = {};
    conversion.planned.formEntries = {};
    const PlannedTiles& planned = conversion.planned;
    if (const auto merged = mergedColours(target.colourEncoding, planned.palettes, planned.sheetColours))
        conversion.warnings.push_back(mergedColoursWarning(target, *merged, planned.sheetColours));
    if (std::string note = leftOutNote(target, request.plan, planned, picture); !note.empty())
        conversion.warnings.push_back(std::move(note));
    return conversion;
}

std::string conversionSummary(const TileConversion& conversion)
{
    const ArrangedTiles& arranged = conversion.arranged;
    const PlannedTiles& planned = conversion.planned;
    std::string text = counted(arranged.tileCount(), "unique tile");
    const Target& target = arranged.target;
    if (arranged.options.flips && (target.hflip || target.vflip))
        text += " (" + std::to_string(arranged.savedByFlips) + " by flipping)";
    text += " \u00b7 " + counted(std::int64_t(planned.palettes.size()), "sub-palette");
    if (planned.optimal)
        return text + " (optimal)";
    return text + " (at least " + std::to_string(planned.lowerBound) + " needed)";
}

TileMark tileMark(const ArrangedTiles& arranged, int index)
{
    const MapEntry& entry = arranged.map[std::size_t(index)];
    const Point first = arranged.firstAt[std::size_t(entry.tile - arranged.options.baseTile)];
    if (first == Point{index % arranged.columns, index / arranged.columns})
        return TileMark::First;
    return entry.hflip || entry.vflip ? TileMark::FlippedRepeat : TileMark::Repeat;
}

}  // namespace palcut::core
