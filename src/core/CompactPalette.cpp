#include "CompactPalette.h"

#include "ColorMatch.h"
#include "OutputPlan.h"
#include "image/PackedRow.h"

#include <algorithm>
#include <vector>

namespace palcut::core {

namespace {

// The entry of a pixel's red, green and blue, as the nearest-colour search takes it.
PaletteEntry colourOf(std::uint32_t pixel)
{
    return {std::uint8_t(pixel >> 16), std::uint8_t(pixel >> 8), std::uint8_t(pixel), 0};
}

// Pixel → table index, each pixel value worked out once: a region holds few
// distinct colours but millions of pixels. Open addressing with linear probing
// over a power-of-two table kept at most a quarter full. Keys are 64-bit so
// that every 32-bit pixel, opacity included, differs from a free slot.
class IndexCache {
public:
    // The first `known` colours of the table (the compact palette) are entered
    // up front: such a colour's index is its first entry there, which is what
    // the nearest-colour search would find, so their pixels never pay for one.
    IndexCache(const std::vector<PaletteEntry>& colours, std::span<const std::uint8_t> alpha, std::size_t known)
        : colours_(colours), alpha_(alpha)
    {
        rehash(12);  // room for all 256 entries at a quarter full
        for (std::size_t i = 0; i < known && i < colours.size(); ++i) {
            const std::uint64_t pixel = pixelOf(colours[i], opacityOf(alpha, i));
            std::size_t slot = slotOf(pixel, shift_);
            while (keys_[slot] != Free && keys_[slot] != pixel)
                slot = (slot + 1) & (keys_.size() - 1);
            if (keys_[slot] == Free) {
                keys_[slot] = pixel;
                values_[slot] = std::uint8_t(i);
                ++count_;
            }
        }
    }

    // One index per pixel. The table's fields are read into locals so that the
    // byte stores to `out` do not force them to be reloaded for every pixel.
    void indexRow(const std::uint32_t* pixels, int width, std::uint8_t* out)
    {
        const std::uint64_t* keys = keys_.data();
        const std::uint8_t* values = values_.data();
        std::size_t mask = keys_.size() - 1;
        int shift = shift_;
        for (int x = 0; x < width; ++x) {
            const std::uint64_t pixel = pixels[x];
            std::size_t slot = slotOf(pixel, shift);
            while (keys[slot] != pixel) {
                if (keys[slot] == Free) {
                    slot = insert(pixel);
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
    // No 32-bit pixel has this key.
    static constexpr std::uint64_t Free = ~std::uint64_t(0);

    // Multiplicative hashing: the top bits of the product are the well-mixed ones.
    static std::size_t slotOf(std::uint64_t pixel, int shift)
    {
        return std::size_t((std::uint32_t(pixel) * 0x9E3779B1u) >> shift);
    }

    std::size_t insert(std::uint64_t pixel)
    {
        if (4 * (count_ + 1) > keys_.size())
            rehash(33 - shift_);
        const std::size_t slot = freeSlotFor(pixel);
        keys_[slot] = pixel;
        values_[slot] =
            std::uint8_t(nearestEntry(colourOf(std::uint32_t(pixel)), colours_, alpha_, std::uint8_t(pixel >> 24)));
        ++count_;
        return slot;
    }

    std::size_t freeSlotFor(std::uint64_t pixel) const
    {
        std::size_t slot = slotOf(pixel, shift_);
        while (keys_[slot] != Free)
            slot = (slot + 1) & (keys_.size() - 1);
        return slot;
    }

    void rehash(int bits)
    {
        std::vector<std::uint64_t> oldKeys(std::size_t(1) << bits, Free);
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
    std::span<const std::uint8_t> alpha_;
    std::vector<std::uint64_t> keys_;
    std::vector<std::uint8_t> values_;
    int shift_ = 0;
    std::size_t count_ = 0;
};

}  // namespace

int outputBitsPerPixel(int bitDepth)
{
    if (bitDepth == 1)
        return 1;
    if (bitDepth >= 2 && bitDepth <= 4)
        return 4;
    return 8;
}

image::Bitmap convertRegion(const Region& region, int bitsPerPixel, std::span<const PaletteEntry> palette,
                            std::span<const std::uint8_t> alpha)
{
    image::Bitmap bitmap = image::Bitmap::indexed(bitsPerPixel, region.width(), region.height());
    bitmap.setPalette(palette);
    bitmap.setAlpha({alpha.begin(), alpha.begin() + std::min(alpha.size(), bitmap.palette().size())});
    if (bitmap.empty())
        return bitmap;
    IndexCache cache(bitmap.palette(), bitmap.alpha(), palette.size());
    std::vector<std::uint8_t> indices(bitsPerPixel == 8 ? 0 : std::size_t(region.width()));
    for (int y = 0; y < region.height(); ++y) {
        if (bitsPerPixel == 8) {
            cache.indexRow(region.row(y), region.width(), bitmap.scanLine(y));
        } else {
            cache.indexRow(region.row(y), region.width(), indices.data());
            image::packRow(indices.data(), region.width(), bitsPerPixel, bitmap.scanLine(y));
        }
    }
    return bitmap;
}

image::Bitmap outputBitmap(const Region& region, const ColorFlags& used, int bitDepth, const PaletteTable& table,
                           std::optional<int> keptFirst, std::span<const std::uint8_t> alpha)
{
    const UsedColors colours{used, int(std::count_if(used.begin(), used.end(), [](std::uint8_t f) { return f != 0; })),
                             bitDepth};
    const OutputPlan plan =
        planOutput(colours, FirstMatch(table, alpha).entriesOf(table, alpha), {keptFirst, std::nullopt, false});
    std::vector<PaletteEntry> palette;
    std::vector<std::uint8_t> writtenAlpha;
    for (const int entry : plan.sourceIndex) {
        palette.push_back(table[std::size_t(entry)]);
        writtenAlpha.push_back(opacityOf(alpha, std::size_t(entry)));
    }
    return convertRegion(region, plan.bitsPerPixel, palette, writtenAlpha);
}

}  // namespace palcut::core
