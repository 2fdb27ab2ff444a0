#pragma once

// Sheets of irregular sprites for the finder's benchmarks: sprites of 16 x 16
// to 64 x 64 packed in shelves on a background, a few pixels apart, each a
// round blob of a few of the sheet's colours, some with a detached part
// inside their box (a sword, a shadow) as real sprites have. The colours sit
// among a palette of 256 distinct ones; optionally the background's colour is
// repeated over many unused entries, as palettes padded with black are.

#include "../Sheets.h"

#include "image/Bitmap.h"

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace palcut::bench {

struct SpriteSheetKind {
    int colours = 16;  // 0 for random indices all over, no sprites
    bool repeatedBackground = false;

    std::string name() const { return SheetKind{colours}.name() + (repeatedBackground ? ", background repeated" : ""); }
};

inline image::Bitmap spriteSheet(SpriteSheetKind kind, int side, unsigned seed = 1)
{
    if (kind.colours == 0)
        return sheet({0}, side, seed);
    std::mt19937 random(seed);
    const auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    std::vector<image::PaletteEntry> palette = distinctPalette(random);
    std::vector<std::uint8_t> entries(256);
    for (std::size_t i = 0; i < entries.size(); ++i)
        entries[i] = std::uint8_t(i);
    std::shuffle(entries.begin(), entries.end(), random);
    const std::uint8_t background = entries[0];
    if (kind.repeatedBackground)
        for (std::size_t i = std::size_t(kind.colours); i < 200; ++i)
            palette[entries[i]] = palette[background];
    entries.erase(entries.begin());
    entries.resize(std::size_t(kind.colours - 1));

    image::Bitmap picture = image::Bitmap::indexed(8, side, side);
    picture.setPalette(palette);
    for (int y = 0; y < side; ++y)
        std::fill_n(picture.scanLine(y), side, background);

    const auto blob = [&](int left, int top, int width, int height) {
        std::vector<std::uint8_t> own = entries;
        std::shuffle(own.begin(), own.end(), random);
        own.resize(std::size_t(pick(3, 6)));
        const double cx = (width - 1) / 2.0, cy = (height - 1) / 2.0;
        for (int y = 0; y < height; ++y) {
            std::uint8_t* row = picture.scanLine(top + y);
            for (int x = 0; x < width; ++x) {
                const double dx = (x - cx) / (cx + 0.5), dy = (y - cy) / (cy + 0.5);
                const double d = dx * dx + dy * dy;
                if (d <= 1.0)
                    row[left + x] = own[std::min(own.size() - 1, std::size_t(d * double(own.size())))];
            }
        }
    };

    constexpr int Gap = 4;
    for (int top = Gap; top + 64 + Gap <= side;) {
        int shelf = 0;
        for (int left = Gap;;) {
            const int width = pick(16, 64), height = pick(16, 64);
            if (left + width + Gap > side)
                break;
            blob(left, top, width, height);
            // A quarter of the sprites carry a part of their own in a corner of their box.
            if (pick(0, 3) == 0 && width > 24 && height > 24)
                blob(left + width - 4, top + height - 4, 4, 4);
            shelf = std::max(shelf, height);
            left += width + pick(2, 8);
        }
        top += shelf + Gap;
    }
    return picture;
}

}  // namespace palcut::bench
