#pragma once

#include "PaletteTable.h"
#include "image/Bitmap.h"

#include <array>
#include <cstdint>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace palcut::core {

// The palette entries sprites stand on: every entry whose colour and opacity
// equal the chosen entry's and, when the chosen entry is fully transparent,
// every fully transparent entry, whatever its colour (a sheet's transparent
// pixels may use any of them).
class Background {
public:
    // Of an 8-bit picture (std::invalid_argument for another). Throws
    // RegionError when `entry` is no palette index (0 to 255).
    Background(const image::Bitmap& picture, int entry);

    bool contains(std::uint8_t index) const { return foreground_[index] == 0; }
    int entryCount() const { return count_; }

    // Bit i set when pixels[i] is not background, for the first `count`
    // pixels (at most 64); the bits above are clear.
    std::uint64_t foregroundBits(const std::uint8_t* pixels, int count) const
    {
#if defined(__SSE2__)
        // A single entry, the common case, is compared 16 pixels at a time.
        if (count == 64 && count_ == 1) {
            const __m128i only = _mm_set1_epi8(char(only_));
            std::uint64_t equal = 0;
            for (int k = 0; k < 4; ++k) {
                const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + 16 * k));
                equal |= std::uint64_t(std::uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(block, only)))) << (16 * k);
            }
            return ~equal;
        }
#endif
        std::uint64_t bits = 0;
        for (int i = 0; i < count; ++i)
            bits |= std::uint64_t(foreground_[pixels[i]]) << i;
        return bits;
    }

private:
    std::array<std::uint8_t, PaletteSize> foreground_{};  // 1 for every entry but the background's
    int count_ = 0;
    std::uint8_t only_ = 0;  // the entry when there is one only
};

// The entry the background is chosen by unless one is picked: the kept-first
// colour's when there is one, otherwise the top-left pixel's (0 for a picture
// without pixels).
int defaultBackgroundEntry(const image::Bitmap& picture, std::optional<int> keptFirst);

}  // namespace palcut::core
