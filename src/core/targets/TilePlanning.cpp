#include "core/targets/TilePlanning.h"

#include "core/cut/IndexedCut.h"
#include "core/plan/InParts.h"
#include "core/plan/PieceColors.h"
#include "core/plan/Planner.h"
#include "core/plan/TileForms.h"
#include "core/sprites/Background.h"
#include "core/plan/HugePages.h"
#include "core/targets/TargetError.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <exception>
#include <string>

namespace palcut::core {

namespace {

std::string number(std::int64_t value)
{
    return std::to_string(value);
}

std::string rectText(const Rect& r)
{
    return number(r.left) + "," + number(r.top) + "," + number(r.width) + "," + number(r.height);
}

// The tiles of the area and the pieces planned: tiles, or on the NES
// blocks of 2 x 2 tiles (fewer at the grid's right and bottom edges).
struct Grid {
    Point origin;
    int tileWidth = 8;
    int tileHeight = 8;
    int columns = 0;
    int rows = 0;
    int block = 1;  // tiles a side of a piece

    int blockColumns() const { return (columns + block - 1) / block; }
    int pieceOf(int column, int row) const { return row / block * blockColumns() + column / block; }
    Point pixelOf(Point tile) const { return {origin.x + tile.x * tileWidth, origin.y + tile.y * tileHeight}; }
    std::string tileText(Point tile) const { return tilePlace(tile, origin, tileWidth, tileHeight); }
};

Grid gridOf(const image::Bitmap& picture, const Target& target, const TilePlanRequest& request)
{
    if (picture.pixelFormat() != image::PixelFormat::pf8bit)
        throw TargetError("the picture is not an 8-bit picture");
    const Rect whole{0, 0, picture.width(), picture.height()};
    const Rect area = request.area.value_or(whole);
    if (area.empty() || whole.intersected(area) != area)
        throw TargetError("the area " + rectText(area) + " is not inside the " + number(whole.width) + "x" +
                          number(whole.height) + " picture");
    Grid grid{{area.left, area.top},
              target.tileWidth,
              target.tileHeight,
              area.width / target.tileWidth,
              area.height / target.tileHeight,
              target.attributeFile == AttributeFile::NesTable ? 2 : 1};
    if (grid.columns == 0 || grid.rows == 0)
        throw TargetError("no whole " + number(target.tileWidth) + " x " + number(target.tileHeight) +
                          " tile fits in the area " + rectText(area));
    return grid;
}

PlanPieces piecesOf(const Grid& grid)
{
    PlanPieces pieces;
    const int side = grid.block;
    const int blockRows = (grid.rows + side - 1) / side;
    const auto count = std::size_t(grid.blockColumns()) * std::size_t(blockRows);
    pieces.rects.reserve(count);
    takePagesNow(pieces.rects.data(), count * sizeof(Rect));
    pieces.rects.resize(count);
    inParts(count, partsFor(count, TilesPerPart), [&](std::size_t, std::size_t begin, std::size_t end) {
        for (std::size_t p = begin; p < end; ++p) {
            const int column = int(p % std::size_t(grid.blockColumns())) * side;
            const int row = int(p / std::size_t(grid.blockColumns())) * side;
            const Point pixel = grid.pixelOf({column, row});
            pieces.rects[p] = {pixel.x, pixel.y, std::min(side, grid.columns - column) * grid.tileWidth,
                               std::min(side, grid.rows - row) * grid.tileHeight};
        }
    });
    return pieces;
}

int availablePalettes(const Target& target, const TilePlanRequest& request)
{
    if (request.basePalette < 0 || request.basePalette >= target.subPalettes)
        throw TargetError("the base palette " + number(request.basePalette) + " is not one of " +
                          std::string(target.name) + "'s sub-palettes 0 to " + number(target.subPalettes - 1));
    const int available = target.subPalettes - request.basePalette;
    return request.maxPalettes ? std::min(*request.maxPalettes, available) : available;
}

// The first piece, in reading order, of more colours than a sub-palette
// holds, refused with its place; the plan's own reason otherwise.
[[noreturn]] void refuse(const image::Bitmap& picture, const Target& target, const Grid& grid, const PlanPieces& pieces,
                         const PlanRequest& plan, const FirstEntryMap& firstEntries, const PlanError& failure)
{
    const int keptColour = plan.first ? firstEntries[std::size_t(*plan.first)] : -1;
    const int room = plan.colors - (plan.first ? 1 : 0);
    for (std::size_t p = 0; p < pieces.size(); ++p) {
        const Rect& rect = pieces.rects[p];
        std::array<bool, 256> seen{};
        int count = 0;
        for (int y = rect.top; y < rect.top + rect.height; ++y)
            for (int x = rect.left; x < rect.left + rect.width; ++x) {
                const int colour = firstEntries[picture.scanLine(y)[x]];
                count += !seen[std::size_t(colour)] && colour != keptColour ? 1 : 0;
                seen[std::size_t(colour)] = true;
            }
        if (count <= room)
            continue;
        const Point tile{(rect.left - grid.origin.x) / grid.tileWidth, (rect.top - grid.origin.y) / grid.tileHeight};
        const std::string place =
            grid.block > 1 ? "the 16 x 16 block from " + grid.tileText(tile) : grid.tileText(tile);
        const std::string kept = plan.first
            ? " besides sheet index " + number(*plan.first) + ", kept at entry 0, " + number(count + 1) + " with it"
            : "";
        const std::string block = grid.block > 1 ? " (the NES gives each 16 x 16 block one sub-palette)" : "";
        throw TargetError(place + " uses " + number(count) + " colours" + kept + "; a sub-palette of " +
                              std::string(target.name) + " holds " + number(plan.colors) + block,
                          tile);
    }
    throw TargetError(std::string(target.name) + ": " + failure.what());
}

// For each sheet index, its entry in the sub-palette, or -1 where the
// sub-palette lacks its colour.
using EntryTable = std::array<std::int16_t, 256>;

EntryTable entryTableOf(const PalettePlan& plan, std::size_t palette, const FirstEntryMap& firstEntries)
{
    EntryTable table{};
    const std::vector<int>& indices = plan.palettes[palette];
    for (std::size_t i = 0; i < table.size(); ++i) {
        const int entry = plan.entryOf[palette][i];
        const bool held = firstEntries[std::size_t(indices[std::size_t(entry)])] == firstEntries[i];
        table[i] = std::int16_t(held ? entry : -1);
    }
    return table;
}

[[noreturn]] void refuseMissing(const image::Bitmap& picture, const Grid& grid, Point tile, int palette,
                                const EntryTable& table)
{
    const Point pixel = grid.pixelOf(tile);
    const PaletteTable colours = paletteTableOf(picture);
    for (int y = 0; y < grid.tileHeight; ++y)
        for (int x = 0; x < grid.tileWidth; ++x) {
            const std::uint8_t index = picture.scanLine(pixel.y + y)[pixel.x + x];
            if (table[index] < 0) {
                const PaletteEntry& c = colours[index];
                throw TargetError(grid.tileText(tile) + " shows sheet index " + number(index) + " (" + number(c.peRed) +
                                      ", " + number(c.peGreen) + ", " + number(c.peBlue) + ") at pixel (" +
                                      number(pixel.x + x) + ", " + number(pixel.y + y) +
                                      "), a colour that its sub-palette " + number(palette) + " lacks",
                                  tile);
            }
        }
    throw TargetError(grid.tileText(tile) + " has a colour that its sub-palette lacks", tile);
}

// The grid's tiles by form (PlannedTiles::formOf) in a share of the grid:
// each distinct pair of pixels and sub-palette made entries once.
struct PartForms {
    std::vector<std::uint8_t> entries;  // the share's forms', form after form
    std::size_t first = 0;  // the first tile of the share
    std::size_t missing = 0;  // the first tile with a colour its sub-palette lacks, or the share's end
    std::exception_ptr failed;  // memory that ran out, for the grid's pass to throw in its turn
};

// A tile's pixels, row by row, into `pixels`.
void gatherTile(const image::Bitmap& picture, const Grid& grid, Point tile, std::uint8_t* pixels)
{
    const Point pixel = grid.pixelOf(tile);
    const auto width = std::size_t(grid.tileWidth);
    for (int y = 0; y < grid.tileHeight; ++y, pixels += width) {
        const std::uint8_t* from = picture.scanLine(pixel.y + y) + pixel.x;
        if (width == 8)
            std::memcpy(pixels, from, 8);
        else
            std::memcpy(pixels, from, width);
    }
}

// The tiles' pixel forms in a share: those the colour-set pass found, where
// it kept them (each tile a piece: `formOf` holds each tile's, until its
// own form is written over it), otherwise found here.
class PixelForms {
public:
    PixelForms(const image::Bitmap& picture, const Grid& grid, const std::vector<std::uint32_t>* formOf,
               const std::vector<std::uint8_t>& pixels, std::size_t size)
        : picture_(picture), grid_(grid), formOf_(formOf), pixels_(pixels), size_(size), here_(size)
    {
        if (formOf_)
            numberOf_.assign(pixels.size() / size, -1);
        else
            gathered_.resize(size);
    }

    // Tile `tile`'s form, numbered within the share, and its pixels.
    TileForms::Found find(std::size_t tile, Point place)
    {
        if (!formOf_) {
            gatherTile(picture_, grid_, place, gathered_.data());
            last_ = gathered_.data();
            return here_.find(last_);
        }
        const std::uint32_t form = (*formOf_)[tile];
        last_ = pixels_.data() + std::size_t(form) * size_;
        std::int32_t& number = numberOf_[form];
        const bool added = number < 0;
        if (added)
            number = count_++;
        return {std::uint32_t(number), added};
    }
    std::size_t count() const { return formOf_ ? std::size_t(count_) : here_.count(); }
    // The pixels of the tile last found.
    const std::uint8_t* pixels() const { return last_; }

private:
    const image::Bitmap& picture_;
    const Grid& grid_;
    const std::vector<std::uint32_t>* formOf_;
    const std::vector<std::uint8_t>& pixels_;
    std::size_t size_;
    TileForms here_;
    std::vector<std::uint8_t> gathered_;
    std::vector<std::int32_t> numberOf_;  // for each form found, its number here, or -1
    std::int32_t count_ = 0;
    const std::uint8_t* last_ = nullptr;
};

// Each tile of [part.first, end) its sub-palette and its form, numbered
// within the share; part.missing set at the first tile whose pixel's
// colour its sub-palette lacks.
void formsInPart(PixelForms& pixelForms, const Grid& grid, const PalettePlan& plan,
                 const std::vector<EntryTable>& tables, std::size_t end, PartForms& part, PlannedTiles& planned)
{
    const std::size_t size = planned.tileSize();
    const std::size_t palettes = tables.size();
    std::vector<std::int32_t> formOfPair;  // for each pixel form and sub-palette, its form, or -1
    Point tile{int(part.first % std::size_t(grid.columns)), int(part.first / std::size_t(grid.columns))};
    for (std::size_t i = part.first; i < end;
         ++i, tile = tile.x + 1 < grid.columns ? Point{tile.x + 1, tile.y} : Point{0, tile.y + 1}) {
        // Each tile a piece: its sub-palette is there already.
        if (grid.block > 1)
            planned.tilePalettes[i] = plan.paletteOf[std::size_t(grid.pieceOf(tile.x, tile.y))];
        const int palette = planned.tilePalettes[i];
        const TileForms::Found found = pixelForms.find(i, tile);
        if (found.added)
            formOfPair.resize(pixelForms.count() * palettes, -1);
        std::int32_t& form = formOfPair[found.form * palettes + std::size_t(palette)];
        if (form < 0) {
            const EntryTable& table = tables[std::size_t(palette)];
            int missing = 0;
            for (std::size_t k = 0; k < size; ++k) {
                const int entry = table[pixelForms.pixels()[k]];
                missing |= entry;
                part.entries.push_back(std::uint8_t(entry));
            }
            if (missing < 0) {
                part.missing = i;
                return;
            }
            form = std::int32_t(part.entries.size() / size - 1);
        }
        planned.formOf[i] = std::uint32_t(form);
    }
    part.missing = end;
}

// Each tile's sub-palette and its form, in parts on several threads; the
// first tile in reading order with a colour its sub-palette lacks is refused.
void fillForms(const image::Bitmap& picture, const Grid& grid, PalettePlan& plan, const FirstEntryMap& firstEntries,
               PieceForms& found, PlannedTiles& planned)
{
    std::vector<EntryTable> tables;
    for (std::size_t p = 0; p < plan.palettes.size(); ++p)
        tables.push_back(entryTableOf(plan, p, firstEntries));
    const std::size_t count = std::size_t(grid.columns) * std::size_t(grid.rows);
    // Where each tile is a piece, the plan's sub-palettes of the pieces are
    // the tiles', and the tiles' pixel forms are written over by their own:
    // both taken over rather than made again (fresh memory is dear).
    if (grid.block == 1) {
        planned.tilePalettes = std::move(plan.paletteOf);
    } else {
        planned.tilePalettes.reserve(count);
        takePagesNow(planned.tilePalettes.data(), count * sizeof(int));
        planned.tilePalettes.resize(count);
    }
    const bool byPixelForms = !found.formOf.empty();
    if (byPixelForms) {
        planned.formOf = std::move(found.formOf);
    } else {
        planned.formOf.reserve(count);
        takePagesNow(planned.formOf.data(), count * sizeof(std::uint32_t));
        planned.formOf.resize(count);
    }
    const std::size_t parts = partsFor(count, TilesPerPart);
    std::vector<PartForms> shares(parts);
    inParts(count, parts, [&](std::size_t part, std::size_t begin, std::size_t end) {
        shares[part].first = begin;
        try {
            PixelForms pixelForms(picture, grid, byPixelForms ? &planned.formOf : nullptr, found.pixels,
                                  planned.tileSize());
            formsInPart(pixelForms, grid, plan, tables, end, shares[part], planned);
        } catch (...) {
            shares[part].failed = std::current_exception();
        }
    });
    // The shares' forms made one set, as the same forms turn up in each
    // share, and each tile numbered by it.
    TileForms all(planned.tileSize());
    std::vector<std::vector<std::uint32_t>> numbers(parts);
    for (std::size_t part = 0; part < parts; ++part) {
        const PartForms& share = shares[part];
        if (share.failed)
            std::rethrow_exception(share.failed);
        if (share.missing < (part + 1 < parts ? shares[part + 1].first : count)) {
            const Point tile{int(share.missing % std::size_t(grid.columns)),
                             int(share.missing / std::size_t(grid.columns))};
            refuseMissing(picture, grid, tile, planned.tilePalettes[share.missing],
                          tables[std::size_t(planned.tilePalettes[share.missing])]);
        }
        for (std::size_t at = 0; at < share.entries.size(); at += planned.tileSize())
            numbers[part].push_back(all.find(share.entries.data() + at).form);
    }
    planned.formEntries = all.takeBytes();
    inParts(count, parts, [&](std::size_t part, std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i)
            planned.formOf[i] = numbers[part][planned.formOf[i]];
    });
}

}  // namespace

std::optional<int> keptFirstOf(const image::Bitmap& picture, const Target& target, std::optional<int> first)
{
    if (first || target.entryZero == EntryZero::OwnColour)
        return first;
    return defaultBackgroundEntry(picture, std::nullopt);
}

PlannedTiles planTileForms(const image::Bitmap& picture, const Target& target, const TilePlanRequest& request)
{
    const Grid grid = gridOf(picture, target, request);
    const PlanPieces pieces = piecesOf(grid);
    const PlanRequest plan{.colors = target.colours,
                           .first = keptFirstOf(picture, target, request.first),
                           .mode = request.mode,
                           .maxPalettes = availablePalettes(target, request),
                           .budget = request.budget};
    const FirstEntryMap firstEntries = IndexedCut(picture).firstEntries();
    PalettePlan palettePlan;
    // Where each tile is a piece, the colour-set pass keeps the tiles'
    // forms, so that the tiles' pixels are not gone through again.
    PieceForms forms;
    try {
        if (grid.block == 1) {
            PieceIndices indices = pieceIndices(picture, pieces.rects, true);
            forms = std::move(indices.forms);
            palettePlan = planPalettes(picture, pieces, plan, std::move(indices));
        } else {
            palettePlan = planPalettes(picture, pieces, plan);
        }
    } catch (const PlanError& failure) {
        refuse(picture, target, grid, pieces, plan, firstEntries, failure);
    }
    const PaletteTable table = paletteTableOf(picture);
    PlannedTiles planned{.tileWidth = grid.tileWidth,
                         .tileHeight = grid.tileHeight,
                         .columns = grid.columns,
                         .rows = grid.rows,
                         .origin = grid.origin,
                         .entries = {},
                         .tilePalettes = {},
                         .palettes = palettePlan.palettes,
                         .sheetColours = {table.begin(), table.end()},
                         .optimal = palettePlan.optimal,
                         .lowerBound = palettePlan.lowerBound,
                         .formOf = {},
                         .formEntries = {}};
    fillForms(picture, grid, palettePlan, firstEntries, forms, planned);
    return planned;
}

PlannedTiles planTiles(const image::Bitmap& picture, const Target& target, const TilePlanRequest& request)
{
    PlannedTiles planned = planTileForms(picture, target, request);
    planned.entries.reserve(planned.formOf.size() * planned.tileSize());
    for (std::size_t tile = 0; tile < planned.formOf.size(); ++tile) {
        const std::span<const std::uint8_t> entries = planned.entriesOf(tile);
        planned.entries.insert(planned.entries.end(), entries.begin(), entries.end());
    }
    planned.formOf = {};
    planned.formEntries = {};
    return planned;
}

}  // namespace palcut::core
