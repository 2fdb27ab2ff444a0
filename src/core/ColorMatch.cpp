#include "ColorMatch.h"

#include <algorithm>
#include <cstddef>
#include <limits>

namespace palcut::core {

namespace {

// Red, green and blue of an entry as one key.
constexpr std::uint32_t rgbKey(const PaletteEntry& e)
{
    return pixelOf(e) & 0x00FFFFFFu;
}

}  // namespace

FirstMatch::FirstMatch(const PaletteTable& table)
{
    for (int i = 0; i < PaletteSize; ++i)
        keys_[std::size_t(i)] = std::uint64_t(rgbKey(table[std::size_t(i)])) << 8 | std::uint64_t(i);
    std::sort(keys_.begin(), keys_.end());
}

int FirstMatch::entryOf(const PaletteEntry& colour) const
{
    // Keys sort by colour, then by index: the first of equal colours is the lowest index.
    const std::uint32_t key = rgbKey(colour);
    const auto it = std::lower_bound(keys_.begin(), keys_.end(), std::uint64_t(key) << 8);
    if (it == keys_.end() || *it >> 8 != key)
        return NoEntry;
    return int(*it & 0xFF);
}

FirstEntryMap FirstMatch::entriesOf(std::span<const PaletteEntry> palette) const
{
    FirstEntryMap entries{};
    for (std::size_t i = 0; i < entries.size(); ++i)
        entries[i] = entryOf(i < palette.size() ? palette[i] : PaletteEntry{});
    return entries;
}

int nearestEntry(const PaletteEntry& colour, std::span<const PaletteEntry> colours)
{
    int best = 0;
    int bestDistance = std::numeric_limits<int>::max();
    for (std::size_t i = 0; i < colours.size() && bestDistance != 0; ++i) {
        const int dr = colour.peRed - colours[i].peRed;
        const int dg = colour.peGreen - colours[i].peGreen;
        const int db = colour.peBlue - colours[i].peBlue;
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = int(i);
        }
    }
    return best;
}

}  // namespace palcut::core
