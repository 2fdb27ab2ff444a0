#pragma once

#include "core/Geometry.h"
#include "core/targets/MapEntries.h"
#include "core/targets/Target.h"

#include "image/Bitmap.h"

#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace palcut::core {

// Leaves the elements a vector grows by uninitialised: a grid's entries are
// written whole, on several threads, right after room is made for them, so
// zeroing them first would be one more pass over tens of MiB, and on one
// thread.
template <typename T>
struct UninitialisedAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = UninitialisedAllocator<U>;
    };
    UninitialisedAllocator() = default;
    template <typename U>
    UninitialisedAllocator(const UninitialisedAllocator<U>&) noexcept
    {
    }
    template <typename U>
    void construct(U* at) noexcept
    {
        ::new (static_cast<void*>(at)) U;
    }
    template <typename U, typename... Args>
    void construct(U* at, Args&&... args)
    {
        ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
    }
};

using TileEntries = std::vector<std::uint8_t, UninitialisedAllocator<std::uint8_t>>;

// What the palette plan hands over for a grid of tiles: each tile's
// sub-palette and each pixel's entry in it, and the sub-palettes as sheet
// indices, entry by entry.
struct PlannedTiles {
    int tileWidth = 8;
    int tileHeight = 8;
    int columns = 0;
    int rows = 0;
    Point origin{};  // the grid's top-left pixel in the sheet, for messages
    // Tile after tile in reading order, each row by row: columns x rows x
    // tileWidth x tileHeight entries; none where the tiles are given by form.
    TileEntries entries;
    std::vector<int> tilePalettes;  // each tile's sub-palette, reading order
    std::vector<std::vector<int>> palettes;  // each sub-palette's sheet indices
    std::vector<image::PaletteEntry> sheetColours;  // the sheet's colour table
    bool optimal = false;  // the count of sub-palettes is proven the fewest
    int lowerBound = 0;  // the best proven lower bound of that count
    // The tiles by form, where `formOf` is not empty: each tile's entries
    // are its form's, and the forms' entries lie in `formEntries` form after
    // form. A sheet of a game's tiles has a few thousand forms for hundreds
    // of thousands of tiles, so this holds a tiny part of `entries`.
    std::vector<std::uint32_t> formOf;  // each tile's form, reading order
    std::vector<std::uint8_t> formEntries;

    std::size_t tileSize() const { return std::size_t(tileWidth) * std::size_t(tileHeight); }
    // Tile `tile`'s entries, row by row, as either way holds them.
    std::span<const std::uint8_t> entriesOf(std::size_t tile) const
    {
        if (formOf.empty())
            return {entries.data() + tile * tileSize(), tileSize()};
        return {formEntries.data() + std::size_t(formOf[tile]) * tileSize(), tileSize()};
    }
};

struct ArrangeOptions {
    bool flips = true;  // use the flips the target has
    int baseTile = 0;  // the number of the first stored tile
    int basePalette = 0;  // the number of the first sub-palette
};

// The tiles as the target stores them.
struct ArrangedTiles {
    Target target;
    ArrangeOptions options;
    int columns = 0;
    int rows = 0;
    // The distinct tiles' entries in order of first appearance, reading the
    // grid row by row: each as it first appears.
    std::vector<std::uint8_t> tiles{};
    std::vector<Point> firstAt{};  // each distinct tile's first grid column and row
    // One for each grid tile, reading order; tile and palette numbers
    // include the bases.
    std::vector<MapEntry> map{};
    // Tiles that would be stored too were the target without flips: the
    // distinct flipped views the map uses.
    int savedByFlips = 0;

    int tileCount() const { return int(firstAt.size()); }
};

// Stores each distinct tile of the grid once (TileRepeats: repeats as they
// are, under the target's flips unless options.flips is off, and across
// sub-palettes) and maps every grid tile to its stored tile, flips and
// sub-palette; a large grid on several threads, with the result one pass in
// reading order gives. Throws TargetError naming the first tile, in reading order,
// that the target cannot show, and why: a sub-palette or entry the plan does
// not have, a sub-palette past the target's, a tile past the numbers its map
// can name, an NES 16 x 16 block of two sub-palettes, entry 0 of a colour
// other than the one the hardware shows for it; and for a plan the target
// cannot hold: a tile size it does not have, more sub-palettes or colours
// than it has.
ArrangedTiles arrangeTiles(const Target& target, const PlannedTiles& planned, const ArrangeOptions& options = {});

}  // namespace palcut::core
