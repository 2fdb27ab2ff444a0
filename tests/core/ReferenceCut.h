#pragma once

// The cut as its rules read, pixel by pixel, with none of the index-based
// cut's shortcuts (no colour maps, no presence sets, no lookup tables): what
// the analysis, the plan and the written picture are checked against.

#include "core/Geometry.h"
#include "image/Bitmap.h"

#include <algorithm>
#include <map>
#include <utility>
#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace palcut::reference {

using image::Bitmap;

// A colour with its opacity: red, green, blue, opacity.
struct Colour {
    int red = 0, green = 0, blue = 0, opacity = 255;
    friend bool operator==(const Colour&, const Colour&) = default;
};

inline constexpr Colour White{255, 255, 255, 255};

inline int opacityIn(const std::vector<std::uint8_t>& alpha, int index)
{
    return index < int(alpha.size()) ? alpha[std::size_t(index)] : 255;
}

// Entry `index` of the picture's table: its palette completed with black, at
// the opacity its alpha gives.
inline Colour entryColour(const Bitmap& picture, int index)
{
    const auto& palette = picture.palette();
    const image::PaletteEntry e = index < int(palette.size()) ? palette[std::size_t(index)] : image::PaletteEntry{};
    return {e.peRed, e.peGreen, e.peBlue, opacityIn(picture.alpha(), index)};
}

// The picture pixel under frame pixel (x, y), or -1 outside the picture.
inline int indexUnder(const Bitmap& picture, core::Rect frame, int x, int y)
{
    const long long px = (long long)frame.left + x;
    const long long py = (long long)frame.top + y;
    if (picture.pixelFormat() != image::PixelFormat::pf8bit || px < 0 || py < 0 || px >= picture.width() ||
        py >= picture.height())
        return -1;
    return picture.scanLine(int(py))[px];
}

inline Colour colourUnder(const Bitmap& picture, core::Rect frame, int x, int y)
{
    const int index = indexUnder(picture, frame, x, y);
    return index < 0 ? White : entryColour(picture, index);
}

// The first table entry of the colour, scanning from 0 upward; -1 when none has it.
inline int firstMatch(const Bitmap& picture, Colour colour)
{
    for (int j = 0; j < 256; ++j)
        if (entryColour(picture, j) == colour)
            return j;
    return -1;
}

// The bits per pixel `count` colours need: 1 for none, 0 for one.
inline int bitsFor(int count)
{
    if (count == 0)
        return 1;
    int bits = 0;
    while ((1 << bits) < count)
        ++bits;
    return bits;
}

struct Analysis {
    std::array<std::uint8_t, 256> used{};
    int count = 0;
    int bitDepth = 1;
};

inline Analysis analyse(const Bitmap& picture, core::Rect frame)
{
    Analysis a;
    // Each distinct picture index needs one scan; every white pixel the same one.
    std::array<bool, 257> looked{};
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            const int index = indexUnder(picture, frame, x, y);
            if (std::exchange(looked[std::size_t(index + 1)], true))
                continue;
            const int entry = firstMatch(picture, colourUnder(picture, frame, x, y));
            if (entry >= 0)
                a.used[std::size_t(entry)] = 1;
        }
    a.count = int(std::count(a.used.begin(), a.used.end(), 1));
    a.bitDepth = bitsFor(a.count);
    return a;
}

struct Plan {
    std::vector<int> entries;  // the written table's source entries, in order
    int bitsPerPixel = 8;
    bool keepPalette = false;
};

// The used entries in ascending order; the kept-first index's lowest entry of
// its colour at the front, added when unused (the depth then follows the new
// count); the depth from the bit depth (1 → 1, 2 to 4 → 4, else 8) unless
// chosen. None when the chosen depth cannot hold the entries.
inline std::optional<Plan> plan(const Bitmap& picture, const Analysis& a, std::optional<int> first = std::nullopt,
                                std::optional<int> depth = std::nullopt, bool keepPalette = false)
{
    Plan p;
    if (keepPalette) {
        for (int j = 0; j < 256; ++j)
            p.entries.push_back(j);
        p.keepPalette = true;
        return p;
    }
    for (int j = 0; j < 256; ++j)
        if (a.used[std::size_t(j)] != 0)
            p.entries.push_back(j);
    int bitDepth = a.bitDepth;
    if (first) {
        const int lowest = firstMatch(picture, entryColour(picture, *first));
        const auto at = std::find(p.entries.begin(), p.entries.end(), lowest);
        if (at != p.entries.end()) {
            p.entries.erase(at);
        } else {
            bitDepth = bitsFor(int(p.entries.size()) + 1);
        }
        p.entries.insert(p.entries.begin(), lowest);
    }
    p.bitsPerPixel = depth ? *depth : bitDepth == 1 ? 1 : bitDepth >= 2 && bitDepth <= 4 ? 4 : 8;
    if (p.entries.size() > std::size_t(1) << p.bitsPerPixel)
        return std::nullopt;
    return p;
}

// The entry of `table` nearest to the colour (squared distance of red, green,
// blue and opacity), ties to the lowest; an equal colour is at distance 0.
inline int nearest(Colour c, const std::vector<image::PaletteEntry>& table, const std::vector<std::uint8_t>& alpha)
{
    int best = 0;
    long long bestDistance = std::numeric_limits<long long>::max();
    for (int k = 0; k < int(table.size()); ++k) {
        const long long dr = c.red - table[std::size_t(k)].peRed;
        const long long dg = c.green - table[std::size_t(k)].peGreen;
        const long long db = c.blue - table[std::size_t(k)].peBlue;
        const long long da = c.opacity - opacityIn(alpha, k);
        const long long d = dr * dr + dg * dg + db * db + da * da;
        if (d < bestDistance) {
            bestDistance = d;
            best = k;
        }
    }
    return best;
}

inline void setIndex(Bitmap& b, int x, int y, int index)
{
    const int bits = b.bitsPerPixel();
    std::uint8_t& byte = b.scanLine(y)[x * bits / 8];
    const int shift = 8 - bits - x * bits % 8;
    byte = std::uint8_t((byte & ~(((1 << bits) - 1) << shift)) | index << shift);
}

// The written picture: the plan's entries over the default table of its
// depth, with their opacity; each pixel the written entry of its colour (the
// first), white where none has it the nearest; with the whole palette kept,
// each picture pixel keeps its index.
inline Bitmap cut(const Bitmap& picture, core::Rect frame, const Plan& p)
{
    Bitmap out = Bitmap::indexed(p.bitsPerPixel, frame.width, frame.height);
    std::vector<image::PaletteEntry> palette;
    std::vector<std::uint8_t> alpha;
    for (const int entry : p.entries) {
        const Colour c = entryColour(picture, entry);
        palette.push_back({std::uint8_t(c.red), std::uint8_t(c.green), std::uint8_t(c.blue), 0});
        alpha.push_back(std::uint8_t(c.opacity));
    }
    out.setPalette(palette);
    alpha.resize(std::min(alpha.size(), out.palette().size()));
    out.setAlpha(alpha);
    // The search's answer kept per picture index (and white), only to keep large frames quick.
    std::map<int, int> written;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            const int index = indexUnder(picture, frame, x, y);
            const auto [at, added] = written.try_emplace(index, index);
            if (added && !(p.keepPalette && index >= 0))
                at->second = nearest(colourUnder(picture, frame, x, y), out.palette(), out.alpha());
            setIndex(out, x, y, at->second);
        }
    return out;
}

}  // namespace palcut::reference
