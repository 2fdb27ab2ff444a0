#include "ColorAnalysis.h"
#include "FrameOverlap.h"

#include "ColorMatch.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace palcut::core {

namespace {

using PixelLut = std::array<std::uint32_t, PaletteSize>;

// One row of region pixels from picture indices; each index met is noted in `seen`.
void copyRow(const std::uint8_t* src, std::uint32_t* dst, int n, const PixelLut& lut, std::uint8_t* seen)
{
    for (int x = 0; x < n; ++x) {
        const std::uint8_t index = src[x];
        dst[x] = lut[index];
        seen[index] = 1;
    }
}

// Large regions bypass the cache while they are written: that saves reading
// every destination line in first, and nothing reads them back before the
// whole region is done. (Their memory is faulted in before, not page by page
// as they are written, or the freshly zeroed lines would still be cached.)
constexpr std::size_t StreamingPixels = std::size_t(1) << 20;

#if defined(__SSE2__)
void streamRow(const std::uint8_t* src, std::uint32_t* dst, int n, const PixelLut& lut, std::uint8_t* seen)
{
    // Plain stores up to the first 16-byte boundary, which streaming stores need.
    const int head = int((16 - reinterpret_cast<std::uintptr_t>(dst) % 16) % 16 / 4);
    int x = std::min(head, n);
    copyRow(src, dst, x, lut, seen);
    for (; x + 4 <= n; x += 4) {
        const std::uint8_t i0 = src[x], i1 = src[x + 1], i2 = src[x + 2], i3 = src[x + 3];
        seen[i0] = seen[i1] = seen[i2] = seen[i3] = 1;
        _mm_stream_si128(reinterpret_cast<__m128i*>(dst + x),
                         _mm_set_epi32(int(lut[i3]), int(lut[i2]), int(lut[i1]), int(lut[i0])));
    }
    copyRow(src + x, dst + x, n - x, lut, seen);
}
#else
void streamRow(const std::uint8_t* src, std::uint32_t* dst, int n, const PixelLut& lut, std::uint8_t* seen)
{
    copyRow(src, dst, n, lut, seen);
}
#endif

}  // namespace

int bitDepthFor(int colorCount)
{
    int depth = 0;
    for (int n = colorCount - 1; n != 0; n /= 2)
        ++depth;
    return depth;
}

Analysis analyseRegion(const image::Bitmap* picture, const PaletteTable& table, Rect frame)
{
    Analysis result;
    if (frame.empty()) {
        result.bitDepth = bitDepthFor(0);
        return result;
    }

    const std::size_t pixels = std::size_t(frame.width) * std::size_t(frame.height);
    const bool streaming = pixels >= StreamingPixels;
    const auto writeRow = streaming ? streamRow : copyRow;
    Region region(frame.width, frame.height);
    const FrameOverlap inside = overlapOf(picture, frame);
    // The table is the picture's: its entries' opacity is the picture's.
    const std::span<const std::uint8_t> alpha =
        picture != nullptr ? std::span(picture->alpha()) : std::span<const std::uint8_t>();
    const FirstMatch match(table, alpha);

    // The region pixel of each picture index, and the table entry its colour matches.
    PixelLut pixelOfIndex{};
    FirstEntryMap entryOfIndex{};
    entryOfIndex.fill(NoEntry);
    if (!inside.empty()) {
        const auto& palette = picture->palette();
        for (std::size_t i = 0; i < PaletteSize; ++i)
            pixelOfIndex[i] = i < palette.size() ? pixelOf(palette[i], opacityOf(alpha, i)) : pixelOf({});
        entryOfIndex = match.entriesOf(palette, alpha);
    }

    std::array<std::uint8_t, PaletteSize> seen{};
    bool anyWhite = false;
    const auto fillWhite = [&anyWhite](std::uint32_t* from, std::uint32_t* to) {
        if (from != to) {
            std::fill(from, to, WhitePixel);
            anyWhite = true;
        }
    };

    for (int y = 0; y < frame.height; ++y) {
        std::uint32_t* out = region.row(y);
        if (y < inside.y0 || y >= inside.y1) {
            fillWhite(out, out + frame.width);
            continue;
        }
        // Inside the overlap frame.left + x and frame.top + y are picture coordinates.
        const std::uint8_t* src = picture->scanLine(frame.top + y) + (frame.left + inside.x0);
        fillWhite(out, out + inside.x0);
        writeRow(src, out + inside.x0, inside.x1 - inside.x0, pixelOfIndex, seen.data());
        fillWhite(out + inside.x1, out + frame.width);
    }
#if defined(__SSE2__)
    if (streaming)
        _mm_sfence();
#endif

    for (int i = 0; i < PaletteSize; ++i)
        if (seen[i] != 0 && entryOfIndex[i] != NoEntry)
            result.used[entryOfIndex[i]] = 1;
    if (anyWhite) {
        const int white = match.entryOf(PaletteEntry{255, 255, 255, 0});
        if (white != NoEntry)
            result.used[white] = 1;
    }

    result.colorCount =
        int(std::count_if(result.used.begin(), result.used.end(), [](std::uint8_t f) { return f != 0; }));
    result.bitDepth = bitDepthFor(result.colorCount);
    result.region = std::move(region);
    return result;
}

}  // namespace palcut::core
