#include "core/targets/TargetRebuild.h"

#include "core/targets/ColourDecoding.h"
#include "core/targets/MapDecoding.h"
#include "core/targets/Target.h"
#include "core/targets/TargetError.h"
#include "core/targets/TargetJsonReader.h"
#include "core/targets/TileDecoding.h"

#include "fs/InputFile.h"
#include "image/Limits.h"

#include <array>
#include <optional>
#include <span>

namespace palcut::core {

namespace {

std::string number(std::int64_t value)
{
    return std::to_string(value);
}

template <typename T>
const T& needed(const std::optional<T>& value, std::string_view key)
{
    if (!value)
        throw TargetError("the key \"" + std::string(key) + "\" is missing");
    return *value;
}

std::int64_t inRange(const std::optional<std::int64_t>& value, std::string_view key, std::int64_t least,
                     std::int64_t most)
{
    const std::int64_t n = needed(value, key);
    if (n < least || n > most)
        throw TargetError("\"" + std::string(key) + "\" is " + number(n) + ", out of the range " + number(least) +
                          " to " + number(most));
    return n;
}

Target targetOf(const TargetJsonData& data)
{
    const std::string& name = needed(data.target, "target");
    const Target* found = findTarget(name);
    if (!found)
        throw TargetError("unknown target \"" + name + "\"; the targets are " + targetNames());
    const std::string& format = needed(data.format, "format");
    if (format != "bin")
        throw TargetError("the data was written as \"" + format + "\"; only the binary files (\"bin\") are read back");
    const auto width = int(inRange(data.tileWidth, "tileWidth", 1, MaxTileSide));
    const auto height = int(inRange(data.tileHeight, "tileHeight", 1, MaxTileSide));
    if (found->anyTileSize)
        return genericTarget(width, height, int(inRange(data.colorsPerPalette, "colorsPerPalette", 2, 256)),
                             int(inRange(data.maxPalettes, "maxPalettes", 1, 256)));
    if (width != found->tileWidth || height != found->tileHeight)
        throw TargetError(name + " has tiles of " + number(found->tileWidth) + " x " + number(found->tileHeight) +
                          ", not " + number(width) + " x " + number(height));
    return *found;
}

// The numbers of the grid, each checked against what the target and the
// caps allow.
struct Grid {
    int columns = 0;
    int rows = 0;
    int baseTile = 0;
    int basePalette = 0;
    int tiles = 0;  // stored
    std::int64_t cells() const { return std::int64_t{columns} * rows; }
};

Grid gridOf(const TargetJsonData& data, const Target& target)
{
    Grid grid;
    grid.columns = int(inRange(data.columns, "columns", 0, image::kMaxPixels / target.tileWidth));
    grid.rows = int(inRange(data.rows, "rows", 0, image::kMaxPixels / target.tileHeight));
    const std::string tooLarge = image::tooLargeReason(std::int64_t{grid.columns} * target.tileWidth,
                                                       std::int64_t{grid.rows} * target.tileHeight, 8);
    if (!tooLarge.empty())
        throw TargetError("the picture of the grid is " + tooLarge);
    grid.baseTile = int(inRange(data.baseTile, "baseTile", 0, tileNumbers(target) - 1));
    grid.basePalette = int(inRange(data.basePalette, "basePalette", 0, target.subPalettes - 1));
    const std::vector<Point>& tiles = needed(data.tiles, "tiles");
    if (std::int64_t(tiles.size()) > grid.cells() || grid.baseTile + std::int64_t(tiles.size()) > tileNumbers(target))
        throw TargetError("\"tiles\" lists " + number(std::int64_t(tiles.size())) + " tiles; the grid has " +
                          number(grid.cells()) + " and " + std::string(target.name) + " maps tiles " +
                          number(grid.baseTile) + " to " + number(tileNumbers(target) - 1));
    grid.tiles = int(tiles.size());
    if (std::int64_t(needed(data.map, "map").size()) != grid.cells())
        throw TargetError("\"map\" has " + number(std::int64_t(data.map->size())) + " entries; the grid of " +
                          number(grid.columns) + " x " + number(grid.rows) + " tiles has " + number(grid.cells()));
    return grid;
}

// The sub-palettes and the sheet's colour table as far as they name it.
struct Palettes {
    std::vector<std::vector<int>> indices;
    std::vector<image::PaletteEntry> colours = std::vector<image::PaletteEntry>(256);
};

Palettes palettesOf(const TargetJsonData& data, const Target& target, const Grid& grid)
{
    Palettes palettes{needed(data.palettes, "palettes")};
    const auto& colors = needed(data.colors, "colors");
    if (palettes.indices.size() + std::size_t(grid.basePalette) > std::size_t(target.subPalettes))
        throw TargetError("\"palettes\" lists " + number(std::int64_t(palettes.indices.size())) +
                          " sub-palettes from " + number(grid.basePalette) + "; " + std::string(target.name) + " has " +
                          number(target.subPalettes));
    std::array<bool, 256> named{};
    for (std::size_t p = 0; p < palettes.indices.size(); ++p) {
        const std::vector<int>& palette = palettes.indices[p];
        if (palette.empty() || palette.size() > std::size_t(target.colours) || p >= colors.size() ||
            colors[p].size() != palette.size())
            throw TargetError("sub-palette " + number(std::int64_t(p)) + " has " +
                              number(std::int64_t(palette.size())) + " entries (1 to " + number(target.colours) +
                              ", as many as its \"colors\")");
        for (std::size_t e = 0; e < palette.size(); ++e) {
            const std::array<int, 3>& c = colors[p][e];
            const image::PaletteEntry colour{std::uint8_t(c[0]), std::uint8_t(c[1]), std::uint8_t(c[2]), 0};
            image::PaletteEntry& slot = palettes.colours[std::size_t(palette[e])];
            if (named[std::size_t(palette[e])] && !(slot == colour))
                throw TargetError("sheet index " + number(palette[e]) + " has two colours in \"colors\"");
            slot = colour;
            named[std::size_t(palette[e])] = true;
        }
    }
    if (colors.size() != palettes.indices.size())
        throw TargetError("\"colors\" has " + number(std::int64_t(colors.size())) + " sub-palettes, \"palettes\" " +
                          number(std::int64_t(palettes.indices.size())));
    return palettes;
}

std::string fileName(std::string_view extension)
{
    return "the ." + std::string(extension) + " file";
}

// The map entries the files hold, less the bases, each checked against the
// tiles and sub-palettes there are.
std::vector<MapEntry> entriesOf(const Target& target, const Grid& grid, const Palettes& palettes,
                                const TargetJsonData& data, const TargetFileReader& read)
{
    const std::size_t cells = std::size_t(grid.cells());
    std::vector<MapEntry> entries = *data.map;
    if (writesMap(target)) {
        const std::vector<std::uint8_t> map = read("map", std::uint64_t(cells) * std::uint64_t(target.map.bytes));
        std::vector<std::uint8_t> attributes;
        if (target.attributeFile == AttributeFile::PerEntry)
            attributes = read("attr", std::uint64_t(cells) * std::uint64_t(target.attributes.bytes));
        else if (target.attributeFile == AttributeFile::NesTable)
            attributes = read("attr", std::uint64_t((grid.columns + 3) / 4) * std::uint64_t((grid.rows + 3) / 4));
        for (std::size_t i = 0; i < cells; ++i) {
            MapEntry entry;
            readMapEntry(target.map, std::span(map).subspan(i * std::size_t(target.map.bytes)), entry);
            if (target.attributeFile == AttributeFile::PerEntry)
                readMapEntry(target.attributes, std::span(attributes).subspan(i * std::size_t(target.attributes.bytes)),
                             entry);
            else if (target.attributeFile == AttributeFile::NesTable)
                entry.palette = nesTilePalette(attributes, grid.columns, int(i) % grid.columns, int(i) / grid.columns);
            entry.tile -= grid.baseTile;
            entry.palette -= grid.basePalette;
            if (!(entry == entries[i]))
                throw TargetError("map entry " + number(std::int64_t(i)) + " of " + fileName("map") + " (tile " +
                                  number(entry.tile) + ", sub-palette " + number(entry.palette) +
                                  ") is not the one \"map\" lists");
        }
    }
    for (std::size_t i = 0; i < cells; ++i)
        if (entries[i].tile < 0 || entries[i].tile >= grid.tiles || entries[i].palette < 0 ||
            std::size_t(entries[i].palette) >= palettes.indices.size() || (entries[i].hflip && !target.hflip) ||
            (entries[i].vflip && !target.vflip))
            throw TargetError("map entry " + number(std::int64_t(i)) + " names tile " + number(entries[i].tile) +
                              " of " + number(grid.tiles) + ", sub-palette " + number(entries[i].palette) + " of " +
                              number(std::int64_t(palettes.indices.size())) + ", or a flip " +
                              std::string(target.name) + " does not have");
    return entries;
}

void checkPaletteFile(const Target& target, const Palettes& palettes, const TargetFileReader& read)
{
    if (!writesPalette(target))
        return;
    const auto size = std::size_t(colourBytes(target.colourEncoding));
    const std::vector<std::uint8_t> pal =
        read("pal", std::uint64_t(palettes.indices.size()) * std::uint64_t(target.colours) * size);
    for (std::size_t p = 0; p < palettes.indices.size(); ++p)
        for (std::size_t e = 0; e < palettes.indices[p].size(); ++e) {
            const StoredColour stored = readColour(
                target.colourEncoding, std::span(pal).subspan((p * std::size_t(target.colours) + e) * size, size));
            const image::PaletteEntry& c = palettes.colours[std::size_t(palettes.indices[p][e])];
            if (!(stored == storedColour(stored.bits, c.peRed, c.peGreen, c.peBlue)))
                throw TargetError("entry " + number(std::int64_t(e)) + " of sub-palette " + number(std::int64_t(p)) +
                                  " of " + fileName("pal") + " is not the colour of sheet index " +
                                  number(palettes.indices[p][e]));
        }
}

// The stored tiles' entries, tile after tile.
std::vector<std::uint8_t> tilesOf(const Target& target, const Grid& grid, const TargetFileReader& read)
{
    const auto bytes = std::size_t(tileBytes(target));
    const std::vector<std::uint8_t> chr = read("chr", std::uint64_t(grid.tiles) * bytes);
    const std::size_t size = std::size_t(target.tileWidth) * std::size_t(target.tileHeight);
    std::vector<std::uint8_t> entries(std::size_t(grid.tiles) * size);
    for (std::size_t t = 0; t < std::size_t(grid.tiles); ++t)
        decodeTile(target, std::span(chr).subspan(t * bytes, bytes), std::span(entries).subspan(t * size, size));
    return entries;
}

image::Bitmap paint(const Target& target, const Grid& grid, const Palettes& palettes, const std::vector<MapEntry>& map,
                    const std::vector<std::uint8_t>& tiles)
{
    const int w = target.tileWidth;
    const int h = target.tileHeight;
    image::Bitmap picture = image::Bitmap::indexed(8, grid.columns * w, grid.rows * h);
    picture.setPalette(palettes.colours);
    const bool commonZero = target.entryZero != EntryZero::OwnColour;
    for (std::size_t i = 0; i < map.size(); ++i) {
        const MapEntry& entry = map[i];
        const std::vector<int>& palette = palettes.indices[std::size_t(entry.palette)];
        const std::uint8_t* tile = tiles.data() + std::size_t(entry.tile) * std::size_t(w * h);
        const int left = int(i) % grid.columns * w;
        const int top = int(i) / grid.columns * h;
        for (int y = 0; y < h; ++y) {
            std::uint8_t* row = picture.scanLine(top + y) + left;
            const std::uint8_t* from = tile + std::size_t(entry.vflip ? h - 1 - y : y) * std::size_t(w);
            for (int x = 0; x < w; ++x) {
                const std::uint8_t e = from[entry.hflip ? w - 1 - x : x];
                if (e >= palette.size())
                    throw TargetError("map entry " + number(std::int64_t(i)) + " shows entry " + number(e) +
                                      " of sub-palette " + number(entry.palette) + ", which has " +
                                      number(std::int64_t(palette.size())) + " colours");
                row[x] = std::uint8_t(e == 0 && commonZero ? palettes.indices[0][0] : palette[e]);
            }
        }
    }
    return picture;
}

}  // namespace

RebuiltTiles rebuildTiles(std::string_view json, const TargetFileReader& read)
{
    const TargetJsonData data = readTargetJson(json);
    const Target target = targetOf(data);
    const Grid grid = gridOf(data, target);
    const Palettes palettes = palettesOf(data, target, grid);
    const Point origin{int(inRange(data.x, "x", 0, image::kMaxPixels)),
                       int(inRange(data.y, "y", 0, image::kMaxPixels))};
    const std::vector<MapEntry> map = entriesOf(target, grid, palettes, data, read);
    checkPaletteFile(target, palettes, read);
    const std::vector<std::uint8_t> tiles = tilesOf(target, grid, read);
    return {paint(target, grid, palettes, map, tiles), origin};
}

namespace {

constexpr std::string_view JsonSuffix = ".json";

bool endsInJson(const std::string& path)
{
    return path.size() > JsonSuffix.size() &&
        path.compare(path.size() - JsonSuffix.size(), JsonSuffix.size(), JsonSuffix) == 0;
}

}  // namespace

std::vector<std::string> rebuildInputs(const std::string& jsonPath)
{
    std::vector<std::string> paths{jsonPath};
    if (endsInJson(jsonPath))
        for (const char* extension : {".chr", ".map", ".attr", ".pal"})
            paths.push_back(jsonPath.substr(0, jsonPath.size() - JsonSuffix.size()) + extension);
    return paths;
}

RebuiltTiles rebuildTilesFrom(const std::string& jsonPath)
{
    if (!endsInJson(jsonPath))
        throw TargetError("the data file " + jsonPath + " does not end in .json");
    const std::string prefix = jsonPath.substr(0, jsonPath.size() - JsonSuffix.size());
    const auto whole = [](const std::string& path, std::optional<std::uint64_t> length) {
        const fs::InputFile file = fs::InputFile::open(path);
        const std::uint64_t cap = length.value_or(MaxTargetJsonBytes);
        if (length ? file.size() != cap : file.size() > cap)
            throw TargetError(path + " holds " + number(std::int64_t(file.size())) + " bytes, " +
                              (length ? "not the " : "more than the ") + number(std::int64_t(cap)) +
                              (length ? " the data file makes it" : " read at most"));
        std::vector<std::uint8_t> bytes(std::size_t(file.size()));
        if (file.readAt(0, bytes.data(), bytes.size()) != bytes.size())
            throw TargetError(path + " grew shorter while it was read");
        return bytes;
    };
    const std::vector<std::uint8_t> json = whole(jsonPath, std::nullopt);
    return rebuildTiles(std::string_view(reinterpret_cast<const char*>(json.data()), json.size()),
                        [&](std::string_view extension, std::uint64_t length) {
                            return whole(prefix + "." + std::string(extension), length);
                        });
}

}  // namespace palcut::core
