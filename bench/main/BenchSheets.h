#pragma once

// Pictures for the window's benchmarks: sprite sheets as artists make them (a
// few dozen colours, 16 × 16 sprites on a background) and, for contrast,
// pictures of random indices.

#include "bmp/BmpFile.h"
#include "image/Bitmap.h"

#include <QFile>
#include <QString>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace bench {

enum class Sheet { Sprites, Random };

inline const char* nameOf(Sheet kind)
{
    return kind == Sheet::Sprites ? "sprites" : "random";
}

inline palcut::image::Bitmap makeSheet(int side, Sheet kind)
{
    auto picture = palcut::image::Bitmap::indexed(8, side, side);
    std::vector<palcut::image::PaletteEntry> palette(256);
    for (int i = 0; i < 256; ++i)
        palette[std::size_t(i)] = {std::uint8_t(i * 37), std::uint8_t(i * 91 + 7), std::uint8_t(255 - i * 13), 0};
    picture.setPalette(palette);
    std::mt19937 random(7);
    for (int y = 0; y < side; ++y) {
        std::uint8_t* row = picture.scanLine(y);
        for (int x = 0; x < side; ++x) {
            if (kind == Sheet::Random) {
                row[x] = std::uint8_t(random() & 0xFF);
                continue;
            }
            // A round sprite with an outline and two eyes in every 16 × 16
            // cell, its body one of 40 colours: 43 colours in all.
            const int cx = x % 16 - 8;
            const int cy = y % 16 - 8;
            const int d = cx * cx + cy * cy;
            const int body = 3 + int((unsigned(x / 16) * 2654435761u ^ unsigned(y / 16) * 40503u) % 40u);
            const bool eye = (cx == -3 || cx == 2) && cy == -2;
            row[x] = std::uint8_t(d > 42 ? 0 : d > 30 ? 1 : eye ? 2 : body);
        }
    }
    return picture;
}

inline void writeSheet(const palcut::image::Bitmap& picture, const QString& path)
{
    palcut::bmp::saveToFile(picture, QFile::encodeName(path).toStdString());
}

}  // namespace bench
