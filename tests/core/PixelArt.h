#pragma once

// Small 8-bit pictures drawn as text, one string a row: '.' is index 0, a
// digit or letter the index it stands for in base 36 ('1' is 1, 'a' is 10).
// Every palette entry has a colour of its own.

#include "image/Bitmap.h"

#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace palcut::core {

inline std::vector<image::PaletteEntry> distinctColours()
{
    std::vector<image::PaletteEntry> palette(256);
    for (std::size_t i = 0; i < palette.size(); ++i)
        palette[i] = {std::uint8_t(i), std::uint8_t(255 - i), std::uint8_t(i * 7), 0};
    return palette;
}

inline std::uint8_t indexOf(char c)
{
    if (c == '.')
        return 0;
    if (c >= '0' && c <= '9')
        return std::uint8_t(c - '0');
    if (c >= 'a' && c <= 'z')
        return std::uint8_t(c - 'a' + 10);
    throw std::invalid_argument("no index for this character");
}

inline image::Bitmap pictureOf(std::initializer_list<std::string_view> rows)
{
    const int width = rows.size() == 0 ? 0 : int(rows.begin()->size());
    image::Bitmap picture = image::Bitmap::indexed(8, width, int(rows.size()));
    picture.setPalette(distinctColours());
    int y = 0;
    for (std::string_view row : rows) {
        std::uint8_t* pixels = picture.scanLine(y++);
        for (std::size_t x = 0; x < row.size(); ++x)
            pixels[x] = indexOf(row[x]);
    }
    return picture;
}

}  // namespace palcut::core
