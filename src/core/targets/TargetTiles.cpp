#include "core/targets/TargetTiles.h"

#include "core/plan/InParts.h"
#include "core/plan/TileForms.h"
#include "core/plan/HugePages.h"
#include "core/targets/TargetError.h"
#include "core/targets/TileRepeats.h"

#include <algorithm>
#include <bit>
#include <exception>
#include <optional>
#include <span>
#include <string>

namespace palcut::core {

namespace {

std::string number(std::int64_t value)
{
    return std::to_string(value);
}

Point gridOf(const PlannedTiles& planned, int index)
{
    return {index % planned.columns, index / planned.columns};
}

// "the tile at grid (3, 1), pixel (24, 8)"
std::string tileAt(const PlannedTiles& planned, int index)
{
    return tilePlace(gridOf(planned, index), planned.origin, planned.tileWidth, planned.tileHeight);
}

std::string colourOf(const PlannedTiles& planned, int index)
{
    const image::PaletteEntry& c = planned.sheetColours[std::size_t(index)];
    return "sheet index " + number(index) + " (" + number(c.peRed) + ", " + number(c.peGreen) + ", " +
        number(c.peBlue) + ")";
}

bool sameColour(const PlannedTiles& planned, int a, int b)
{
    const image::PaletteEntry& x = planned.sheetColours[std::size_t(a)];
    const image::PaletteEntry& y = planned.sheetColours[std::size_t(b)];
    return x.peRed == y.peRed && x.peGreen == y.peGreen && x.peBlue == y.peBlue;
}

void checkSizes(const Target& target, const PlannedTiles& planned)
{
    if (planned.tileWidth != target.tileWidth || planned.tileHeight != target.tileHeight)
        throw TargetError(std::string(target.name) + " has tiles of " + number(target.tileWidth) + " x " +
                          number(target.tileHeight) + ", not " + number(planned.tileWidth) + " x " +
                          number(planned.tileHeight));
    const std::int64_t tiles = std::int64_t{planned.columns} * planned.rows;
    const bool byForm = !planned.formOf.empty();
    const std::uint64_t forms = byForm ? planned.formEntries.size() / planned.tileSize() : 0;
    const bool formsFit = !byForm ||
        (planned.formEntries.size() % planned.tileSize() == 0 && planned.entries.empty() &&
         planned.formOf.size() == std::uint64_t(tiles) &&
         std::all_of(planned.formOf.begin(), planned.formOf.end(), [&](std::uint32_t f) { return f < forms; }));
    const std::uint64_t entries = byForm ? std::uint64_t(tiles) * planned.tileSize() : planned.entries.size();
    if (planned.columns < 0 || planned.rows < 0 || std::uint64_t(tiles) != planned.tilePalettes.size() ||
        std::uint64_t(tiles * planned.tileWidth * planned.tileHeight) != entries || !formsFit)
        throw TargetError("the planned tiles do not match their grid of " + number(planned.columns) + " x " +
                          number(planned.rows) + " tiles");
}

void checkPalettes(const Target& target, const PlannedTiles& planned, const ArrangeOptions& options)
{
    if (options.basePalette < 0 || options.baseTile < 0)
        throw TargetError("the base tile and base palette cannot be negative");
    const std::int64_t count = std::int64_t(planned.palettes.size()) + options.basePalette;
    if (count > target.subPalettes)
        throw TargetError("the plan has " + number(std::int64_t(planned.palettes.size())) + " sub-palettes" +
                          (options.basePalette > 0 ? " from sub-palette " + number(options.basePalette) : "") + "; " +
                          std::string(target.name) + " has " + number(target.subPalettes));
    for (std::size_t p = 0; p < planned.palettes.size(); ++p) {
        const std::vector<int>& palette = planned.palettes[p];
        if (std::int64_t(palette.size()) > target.colours)
            throw TargetError("sub-palette " + number(std::int64_t(p)) + " has " +
                              number(std::int64_t(palette.size())) + " colours; " + std::string(target.name) + " has " +
                              number(target.colours));
        for (int index : palette)
            if (index < 0 || std::size_t(index) >= planned.sheetColours.size())
                throw TargetError("sub-palette " + number(std::int64_t(p)) + " names sheet index " + number(index) +
                                  ", which the sheet does not have");
    }
}

// The entry-0 colour the hardware shows for every sub-palette, when it
// shows one colour for all: sub-palette 0's (the backdrop, or the shared colour).
std::optional<int> commonEntryZero(const Target& target, const PlannedTiles& planned)
{
    if (target.entryZero == EntryZero::OwnColour || planned.palettes.empty() || planned.palettes[0].empty())
        return std::nullopt;
    return planned.palettes[0][0];
}

// What a tile's entries under its sub-palette must be.
void checkEntries(const Target& target, const PlannedTiles& planned, int index, std::span<const std::uint8_t> entries)
{
    const int p = planned.tilePalettes[std::size_t(index)];
    if (p < 0 || std::size_t(p) >= planned.palettes.size())
        throw TargetError(tileAt(planned, index) + " has sub-palette " + number(p) + ", which the plan does not have",
                          gridOf(planned, index));
    const std::vector<int>& palette = planned.palettes[std::size_t(p)];
    // The highest entry and whether 0 is used, in a loop without branches,
    // before anything is looked for.
    std::uint8_t highest = 0;
    std::uint8_t lowest = 255;
    for (const std::uint8_t entry : entries) {
        highest = std::max(highest, entry);
        lowest = std::min(lowest, entry);
    }
    const bool usesZero = lowest == 0;
    if (highest >= palette.size()) {
        const auto past =
            std::find_if(entries.begin(), entries.end(), [&](std::uint8_t entry) { return entry >= palette.size(); });
        throw TargetError(tileAt(planned, index) + " uses entry " + number(*past) + " of sub-palette " + number(p) +
                              ", which has " + number(std::int64_t(palette.size())) + " colours",
                          gridOf(planned, index));
    }
    const std::optional<int> zero = commonEntryZero(target, planned);
    if (usesZero && zero && !sameColour(planned, palette[0], *zero))
        throw TargetError(tileAt(planned, index) + " uses entry 0 of sub-palette " + number(p) + ", " +
                              colourOf(planned, palette[0]) + ", but " + std::string(target.name) +
                              " shows entry 0 of every sub-palette as " + colourOf(planned, *zero),
                          gridOf(planned, index));
}

// `entriesChecked`: the same entries were checked under the same
// sub-palette before, so only what depends on the tile's place is looked at.
void checkTile(const Target& target, const PlannedTiles& planned, int index, std::span<const std::uint8_t> entries,
               bool entriesChecked)
{
    if (!entriesChecked)
        checkEntries(target, planned, index, entries);
    if (target.attributeFile == AttributeFile::NesTable) {
        const int p = planned.tilePalettes[std::size_t(index)];
        const int column = index % planned.columns;
        const int row = index / planned.columns;
        const int first = (row & ~1) * planned.columns + (column & ~1);
        if (planned.tilePalettes[std::size_t(first)] != p)
            throw TargetError(tileAt(planned, index) + " has sub-palette " + number(p) + ", but " +
                                  tileAt(planned, first) + " in its 16 x 16 block has sub-palette " +
                                  number(planned.tilePalettes[std::size_t(first)]) +
                                  ": the NES gives each 16 x 16 block one sub-palette",
                              gridOf(planned, index));
    }
}

// The forms of a share's tiles, numbered in order of first appearance: the
// plan's own where it gives the tiles by form, otherwise found by their
// entries (TileForms).
class ShareForms {
public:
    explicit ShareForms(const PlannedTiles& planned) : planned_(planned), byEntries_(planned.tileSize())
    {
        if (!planned.formOf.empty())
            numberOf_.assign(planned.formEntries.size() / planned.tileSize(), -1);
    }

    // The plan's forms: each tile's form is known again from the plan's, so
    // it need not be kept for each tile.
    bool plans() const { return !planned_.formOf.empty(); }
    std::vector<std::int32_t> takeNumbers() { return std::move(numberOf_); }

    TileForms::Found find(std::size_t tile)
    {
        if (planned_.formOf.empty())
            return byEntries_.find(planned_.entriesOf(tile).data());
        std::int32_t& number = numberOf_[planned_.formOf[tile]];
        const bool added = number < 0;
        if (added)
            number = count_++;
        return {std::uint32_t(number), added};
    }

private:
    const PlannedTiles& planned_;
    TileForms byEntries_;
    std::vector<std::int32_t> numberOf_;  // for each of the plan's forms, its number here, or -1
    std::int32_t count_ = 0;
};

// A share of the grid's tiles gone through on a thread of its own: each
// checked, and each form of tile keyed and stored once within the share.
struct PartTiles {
    std::size_t end = 0;  // the first tile past the share, or the broken one
    std::exception_ptr broken;  // why tile `end` cannot be shown, where it cannot
    std::vector<std::size_t> firsts;  // the tiles the share stores, each where it first appears
    std::vector<std::uint64_t> keys;  // theirs
    // Each tile's form, where the plan does not give them; where it does,
    // each of the plan's forms' number in the share.
    std::vector<std::uint32_t> formOf;
    std::vector<std::int32_t> numberOf;
    std::vector<std::size_t> formTiles;  // each form's first tile
    // For each form, its place in `firsts` and the flips that show that tile
    // as this form.
    std::vector<TileRepeats::Placed> storedOf;
};

void storeInPart(const Target& target, const PlannedTiles& planned, bool hflip, bool vflip, std::size_t begin,
                 PartTiles& part)
{
    std::size_t i = begin;
    // A tile that breaks the target, or memory running out, is kept for the
    // grid's pass to throw in its turn.
    try {
        TileKeys keys(target.tileWidth, target.tileHeight, hflip, vflip);
        TileRepeats repeats(target.tileWidth, target.tileHeight, hflip, vflip);
        ShareForms forms(planned);
        if (!forms.plans())
            part.formOf.reserve(part.end - begin);
        std::vector<int> checkedUnder;  // for each form, the sub-palette its entries were checked under
        for (; i < part.end; ++i) {
            const std::span<const std::uint8_t> entries = planned.entriesOf(i);
            const TileForms::Found found = forms.find(i);
            const int palette = planned.tilePalettes[i];
            checkTile(target, planned, int(i), entries, !found.added && checkedUnder[found.form] == palette);
            if (found.added)
                checkedUnder.push_back(palette);
            else
                checkedUnder[found.form] = palette;
            if (!forms.plans())
                part.formOf.push_back(found.form);
            if (!found.added)
                continue;
            const std::uint64_t key = keys.of(entries);
            const TileRepeats::Placed placed = repeats.place(entries, key);
            if (placed.added) {
                part.firsts.push_back(i);
                part.keys.push_back(key);
            }
            part.formTiles.push_back(i);
            part.storedOf.push_back(placed);
        }
        if (forms.plans())
            part.numberOf = forms.takeNumbers();
    } catch (...) {
        part.end = i;
        part.broken = std::current_exception();
    }
}

// The tiles of the shares stored once for the grid, in reading order: for
// each share, the grid's stored tile of each tile the share stores, and the
// flips that show it as that tile. Throws as arrangeTiles says, for the
// first tile in reading order that breaks the target.
std::vector<std::vector<TileRepeats::Placed>> storeInGrid(const Target& target, const PlannedTiles& planned,
                                                          const ArrangeOptions& options,
                                                          const std::vector<PartTiles>& parts, TileRepeats& repeats,
                                                          ArrangedTiles& arranged)
{
    const std::int64_t numbers = tileNumbers(target);
    std::vector<std::vector<TileRepeats::Placed>> storedOf(parts.size());
    for (std::size_t p = 0; p < parts.size(); ++p) {
        for (std::size_t k = 0; k < parts[p].firsts.size(); ++k) {
            const std::size_t i = parts[p].firsts[k];
            const TileRepeats::Placed placed = repeats.place(planned.entriesOf(i), parts[p].keys[k]);
            if (placed.added) {
                if (std::int64_t{options.baseTile} + placed.tile >= numbers)
                    throw TargetError(tileAt(planned, int(i)) + " would be stored tile " +
                                          number(std::int64_t{options.baseTile} + placed.tile) + ", but " +
                                          std::string(target.name) + " maps tiles 0 to " + number(numbers - 1) +
                                          " only",
                                      gridOf(planned, int(i)));
                arranged.firstAt.push_back({int(i) % planned.columns, int(i) / planned.columns});
            }
            storedOf[p].push_back(placed);
        }
        if (parts[p].broken)
            std::rethrow_exception(parts[p].broken);
    }
    return storedOf;
}

// Tiles that would be stored too were the target without flips: the
// distinct flipped views of stored tiles that the map uses, found on the
// threads of `parts` (bit 1 H, 2 V, 3 both, for each stored tile).
int savedByFlips(const ArrangedTiles& arranged, std::size_t parts)
{
    std::vector<std::vector<std::uint8_t>> views(parts, std::vector<std::uint8_t>(arranged.firstAt.size()));
    inParts(arranged.map.size(), parts, [&](std::size_t p, std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            const MapEntry& entry = arranged.map[i];
            const int view = (entry.hflip ? 1 : 0) | (entry.vflip ? 2 : 0);
            std::uint8_t& seen = views[p][std::size_t(entry.tile - arranged.options.baseTile)];
            seen = std::uint8_t(seen | 1 << view);
        }
    });
    int saved = 0;
    for (std::size_t tile = 0; tile < arranged.firstAt.size(); ++tile) {
        std::uint8_t seen = 0;
        for (const std::vector<std::uint8_t>& part : views)
            seen = std::uint8_t(seen | part[tile]);
        saved += std::popcount(unsigned(seen & 0b1110));
    }
    return saved;
}

}  // namespace

ArrangedTiles arrangeTiles(const Target& target, const PlannedTiles& planned, const ArrangeOptions& options)
{
    checkSizes(target, planned);
    checkPalettes(target, planned, options);
    ArrangedTiles arranged{.target = target, .options = options, .columns = planned.columns, .rows = planned.rows};
    const bool hflip = options.flips && target.hflip;
    const bool vflip = options.flips && target.vflip;
    // Shares of the grid are checked, keyed and stored once each on threads
    // of their own; the tiles they store are then stored for the grid in
    // reading order, as one pass over the grid would store them; and each
    // map entry is then found on the threads again: its stored tile, and the
    // first of no flip, H, V and both that shows the tile.
    const std::size_t count = planned.tilePalettes.size();
    const std::size_t parts = partsFor(count, TilesPerPart);
    std::vector<PartTiles> shares(parts);
    inParts(count, parts, [&](std::size_t p, std::size_t begin, std::size_t end) {
        shares[p].end = end;
        storeInPart(target, planned, hflip, vflip, begin, shares[p]);
    });
    TileRepeats repeats(target.tileWidth, target.tileHeight, hflip, vflip);
    const std::vector<std::vector<TileRepeats::Placed>> storedOf =
        storeInGrid(target, planned, options, shares, repeats, arranged);
    arranged.map.reserve(count);
    takePagesNow(arranged.map.data(), count * sizeof(MapEntry));
    arranged.map.resize(count);
    inParts(count, parts, [&](std::size_t p, std::size_t begin, std::size_t end) {
        // Each form's view, then each tile's as its form's.
        const PartTiles& share = shares[p];
        std::vector<TileRepeats::Placed> views(share.storedOf.size());
        for (std::size_t form = 0; form < views.size(); ++form) {
            // Flipped as the share's tile shows it, which is flipped as the grid's shows that.
            const TileRepeats::Placed& inShare = share.storedOf[form];
            const TileRepeats::Placed& inGrid = storedOf[p][std::size_t(inShare.tile)];
            const TileRepeats::Placed known{inGrid.tile, inShare.hflip != inGrid.hflip, inShare.vflip != inGrid.vflip};
            views[form] = repeats.viewOf(inGrid.tile, planned.entriesOf(share.formTiles[form]), known);
        }
        for (std::size_t i = begin; i < end; ++i) {
            const std::size_t form = planned.formOf.empty() ? std::size_t(share.formOf[i - begin])
                                                            : std::size_t(share.numberOf[planned.formOf[i]]);
            const TileRepeats::Placed& view = views[form];
            arranged.map[i] = {options.baseTile + view.tile, options.basePalette + planned.tilePalettes[i], view.hflip,
                               view.vflip};
        }
    });
    arranged.savedByFlips = savedByFlips(arranged, parts);
    arranged.tiles = repeats.stored();
    return arranged;
}

}  // namespace palcut::core
