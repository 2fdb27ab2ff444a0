#include "CompactPalette.h"

#include "ColorMatch.h"
#include "PackedRow.h"

#include <vector>

namespace palcut::core {

namespace {

// The entry of a 0x00RRGGBB colour, as the nearest-colour search takes it.
PaletteEntry colourOf(std::uint32_t rgb)
{
    return {std::uint8_t(rgb >> 16), std::uint8_t(rgb >> 8), std::uint8_t(rgb), 0};
}

// Colour → table index, each colour worked out once: a region holds few
// distinct colours but millions of pixels. Open addressing with linear probing
// over a power-of-two table kept at most a quarter full.
class IndexCache {
public:
    // The first `known` colours of the table (the compact palette) are entered
    // up front: such a colour's index is its first entry there, which is what
    // the nearest-colour search would find, so their pixels never pay for one.
    IndexCache(const std::vector<PaletteEntry>& colours, std::size_t known) : colours_(colours)
    {
        rehash(12);  // room for all 256 entries at a quarter full
        for (std::size_t i = 0; i < known && i < colours.size(); ++i) {
            const std::uint32_t rgb = pixelOf(colours[i]) & 0x00FFFFFFu;
            std::size_t slot = slotOf(rgb, shift_);
            while (keys_[slot] != Free && keys_[slot] != rgb)
                slot = (slot + 1) & (keys_.size() - 1);
            if (keys_[slot] == Free) {
                keys_[slot] = rgb;
                values_[slot] = std::uint8_t(i);
                ++count_;
            }
        }
    }

    // One index per pixel. The table's fields are read into locals so that the
    // byte stores to `out` do not force them to be reloaded for every pixel.
    void indexRow(const std::uint32_t* pixels, int width, std::uint8_t* out)
    {
        const std::uint32_t* keys = keys_.data();
        const std::uint8_t* values = values_.data();
        std::size_t mask = keys_.size() - 1;
        int shift = shift_;
        for (int x = 0; x < width; ++x) {
            const std::uint32_t rgb = pixels[x] & 0x00FFFFFFu;
            std::size_t slot = slotOf(rgb, shift);
            while (keys[slot] != rgb) {
                if (keys[slot] == Free) {
                    slot = insert(rgb);
                    keys = keys_.data();
                    values = values_.data();
                    mask = keys_.size() - 1;
                    shift = shift_;
                    break;
                }
                slot = (slot + 1) & mask;
            }
            out[x] = values[slot];
        }
    }

private:
    // No 24-bit colour has this key.
    static constexpr std::uint32_t Free = 0xFFFFFFFFu;

    // Multiplicative hashing: the top bits of the product are the well-mixed ones.
    static std::size_t slotOf(std::uint32_t rgb, int shift)
    {
        return std::size_t((rgb * 0x9E3779B1u) >> shift);
    }

    std::size_t insert(std::uint32_t rgb)
    {
        if (4 * (count_ + 1) > keys_.size())
            rehash(33 - shift_);
        const std::size_t slot = freeSlotFor(rgb);
        keys_[slot] = rgb;
        values_[slot] = std::uint8_t(nearestEntry(colourOf(rgb), colours_));
        ++count_;
        return slot;
    }

    std::size_t freeSlotFor(std::uint32_t rgb) const
    {
        std::size_t slot = slotOf(rgb, shift_);
        while (keys_[slot] != Free)
            slot = (slot + 1) & (keys_.size() - 1);
        return slot;
    }

    void rehash(int bits)
    {
        std::vector<std::uint32_t> oldKeys(std::size_t(1) << bits, Free);
        std::vector<std::uint8_t> oldValues(oldKeys.size());
        oldKeys.swap(keys_);
        oldValues.swap(values_);
        shift_ = 32 - bits;
        for (std::size_t i = 0; i < oldKeys.size(); ++i) {
            if (oldKeys[i] == Free)
                continue;
            const std::size_t slot = freeSlotFor(oldKeys[i]);
            keys_[slot] = oldKeys[i];
            values_[slot] = oldValues[i];
        }
    }

    const std::vector<PaletteEntry>& colours_;
    std::vector<std::uint32_t> keys_;
    std::vector<std::uint8_t> values_;
    int shift_ = 0;
    std::size_t count_ = 0;
};

}  // namespace

std::vector<PaletteEntry> compactPalette(const PaletteTable& table, const ColorFlags& used)
{
    std::vector<PaletteEntry> palette;
    for (int i = 0; i < PaletteSize; ++i)
        if (used[i] != 0)
            palette.push_back(table[i]);
    return palette;
}

int outputBitsPerPixel(int bitDepth)
{
    if (bitDepth == 1)
        return 1;
    if (bitDepth >= 2 && bitDepth <= 4)
        return 4;
    return 8;
}

image::Bitmap convertRegion(const Region& region, int bitsPerPixel,
                          std::span<const PaletteEntry> palette)
{
    image::Bitmap bitmap = image::Bitmap::indexed(bitsPerPixel, region.width(), region.height());
    bitmap.setPalette(palette);
    if (bitmap.empty())
        return bitmap;
    IndexCache cache(bitmap.palette(), palette.size());
    std::vector<std::uint8_t> indices(bitsPerPixel == 8 ? 0 : std::size_t(region.width()));
    for (int y = 0; y < region.height(); ++y) {
        if (bitsPerPixel == 8) {
            cache.indexRow(region.row(y), region.width(), bitmap.scanLine(y));
        } else {
            cache.indexRow(region.row(y), region.width(), indices.data());
            packRow(indices.data(), region.width(), bitsPerPixel, bitmap.scanLine(y));
        }
    }
    return bitmap;
}

image::Bitmap outputBitmap(const Region& region, const ColorFlags& used, int bitDepth,
                         const PaletteTable& table)
{
    return convertRegion(region, outputBitsPerPixel(bitDepth), compactPalette(table, used));
}

}  // namespace palcut::core
