#pragma once

// The sheets the benchmarks work on. Random indices over 256 colours are the
// hardest case for a written file's size but the easiest for the analysis,
// which meets every index in a frame's first rows and stops looking; real
// sheets use few colours, so every pixel of a frame is looked at. Sprite
// sheets are therefore made too: 16 x 16 sprites of a background and a round
// blob of a few colours each, from `colours` entries spread over a palette of
// 256 distinct colours, as a sprite's colours sit among a game's whole
// palette.

#include "image/Bitmap.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace palcut::bench {

// 0 for random indices, otherwise the number of colours the sprites use.
struct SheetKind {
    int colours = 0;
    std::string name() const { return colours == 0 ? "random" : std::to_string(colours) + " colours"; }
};

// A benchmark's runs over the sheets: its argument is SheetKind::colours.
inline void overSheets(benchmark::internal::Benchmark* runs)
{
    runs->ArgName("colours")->Arg(16)->Arg(64)->Arg(0);
}

inline std::vector<image::PaletteEntry> distinctPalette(std::mt19937& random)
{
    std::vector<image::PaletteEntry> palette(256);
    for (std::size_t i = 0; i < palette.size(); ++i)
        palette[i] = {std::uint8_t(i), std::uint8_t(random()), std::uint8_t(random()), 0};
    return palette;
}

inline image::Bitmap sheet(SheetKind kind, int side, unsigned seed = 1)
{
    std::mt19937 random(seed);
    image::Bitmap picture = image::Bitmap::indexed(8, side, side);
    picture.setPalette(distinctPalette(random));
    if (kind.colours == 0) {
        for (int y = 0; y < side; ++y) {
            std::uint8_t* row = picture.scanLine(y);
            for (int x = 0; x < side; ++x)
                row[x] = std::uint8_t(random());
        }
        return picture;
    }
    constexpr int Tile = 16;
    std::vector<std::uint8_t> entries(256);
    for (std::size_t i = 0; i < entries.size(); ++i)
        entries[i] = std::uint8_t(i);
    std::shuffle(entries.begin(), entries.end(), random);
    entries.resize(std::size_t(kind.colours));
    std::vector<std::vector<std::uint8_t>> sprites(97, std::vector<std::uint8_t>(Tile * Tile));
    for (std::vector<std::uint8_t>& sprite : sprites) {
        std::vector<std::uint8_t> own = entries;
        std::shuffle(own.begin(), own.end(), random);
        own.resize(std::min<std::size_t>(own.size(), 3 + random() % 4));
        const int cx = 4 + int(random() % 8), cy = 4 + int(random() % 8), r = 3 + int(random() % 6);
        for (int y = 0; y < Tile; ++y) {
            for (int x = 0; x < Tile; ++x) {
                const int d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
                sprite[std::size_t(y * Tile + x)] =
                    d > r * r ? own[0] : own[1 + std::size_t(d) * (own.size() - 1) / std::size_t(r * r + 1)];
            }
        }
    }
    for (int ty = 0; ty < side / Tile; ++ty) {
        std::vector<const std::vector<std::uint8_t>*> row(std::size_t(side / Tile));
        for (auto& sprite : row)
            sprite = &sprites[random() % sprites.size()];
        for (int y = 0; y < Tile; ++y) {
            std::uint8_t* out = picture.scanLine(ty * Tile + y);
            for (std::size_t k = 0; k < row.size(); ++k)
                std::copy_n(row[k]->data() + y * Tile, Tile, out + k * Tile);
        }
    }
    return picture;
}

}  // namespace palcut::bench
