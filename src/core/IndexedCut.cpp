#include "IndexedCut.h"

#include "ColorAnalysis.h"
#include "PackedRow.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace palcut::core {

namespace {

constexpr PaletteEntry WhiteEntry{255, 255, 255, 0};

}  // namespace

IndexedCut::IndexedCut(const image::Bitmap& picture)
    : IndexedCut(picture, {0, 0}, picture.width(), picture.height())
{
}

IndexedCut::IndexedCut(const PicturePart& part)
    : IndexedCut(part.pixels, {part.area.left, part.area.top}, part.pictureWidth, part.pictureHeight)
{
}

IndexedCut::IndexedCut(const image::Bitmap& pixels, Point origin, int pictureWidth, int pictureHeight)
    : pixels_(pixels), origin_(origin), table_(paletteTableOf(pixels))
{
    if (pixels.pixelFormat() == image::PixelFormat::pf8bit) {
        pictureWidth_ = pictureWidth;
        pictureHeight_ = pictureHeight;
    }
    const FirstMatch match(table_);
    firstEntries_ = match.entriesOf(table_);
    whiteEntry_ = match.entryOf(WhiteEntry);
}

FrameOverlap IndexedCut::overlapOf(Rect frame) const
{
    const FrameOverlap inside = core::overlapOf(pictureWidth_, pictureHeight_, frame);
    if (inside.empty())
        return inside;
    // In picture coordinates, 64-bit: the frame may lie anywhere.
    const long long left = static_cast<long long>(frame.left) + inside.x0 - origin_.x;
    const long long top = static_cast<long long>(frame.top) + inside.y0 - origin_.y;
    if (left < 0 || top < 0 || left + (inside.x1 - inside.x0) > pixels_.width() ||
        top + (inside.y1 - inside.y0) > pixels_.height())
        throw std::invalid_argument("the frame reaches pixels of the picture outside the part at hand");
    return inside;
}

const std::uint8_t* IndexedCut::pixelsOf(Rect frame, const FrameOverlap& inside, int y) const
{
    // Inside the overlap these are coordinates in the part.
    const int row = int(static_cast<long long>(frame.top) + y - origin_.y);
    const int column = int(static_cast<long long>(frame.left) + inside.x0 - origin_.x);
    return pixels_.scanLine(row) + column;
}

UsedColors IndexedCut::analyse(Rect frame) const
{
    UsedColors colours;
    if (frame.empty()) {
        colours.bitDepth = bitDepthFor(0);
        return colours;
    }
    const FrameOverlap inside = overlapOf(frame);
    std::array<std::uint8_t, PaletteSize> present{};
    const int width = inside.x1 - inside.x0;
    int seen = 0;
    long long sinceCounted = 0;
    for (int y = inside.y0; y < inside.y1 && seen < PaletteSize; ++y) {
        const std::uint8_t* row = pixelsOf(frame, inside, y);
        for (int x = 0; x < width; ++x)
            present[row[x]] = 1;
        // Once every index has turned up, the rest of the frame cannot add
        // one. Counted once per PaletteSize pixels, so that narrow rows do
        // not pay for the whole table each.
        sinceCounted += width;
        if (sinceCounted >= PaletteSize) {
            seen = int(std::count(present.begin(), present.end(), std::uint8_t(1)));
            sinceCounted = 0;
        }
    }
    for (std::size_t i = 0; i < PaletteSize; ++i)
        if (present[i] != 0)
            colours.used[std::size_t(firstEntries_[i])] = 1;
    if (!inside.covers(frame) && whiteEntry_ != NoEntry)
        colours.used[std::size_t(whiteEntry_)] = 1;

    colours.colorCount = int(std::count_if(colours.used.begin(), colours.used.end(),
                                           [](std::uint8_t f) { return f != 0; }));
    colours.bitDepth = bitDepthFor(colours.colorCount);
    return colours;
}

image::Bitmap IndexedCut::render(Rect frame, int bitsPerPixel, std::span<const int> entries) const
{
    image::Bitmap out = image::Bitmap::indexed(bitsPerPixel, frame.width, frame.height);
    // Entries past the depth's colour table are not written.
    const std::size_t written = std::min(entries.size(), out.palette().size());
    std::array<PaletteEntry, PaletteSize> palette;
    for (std::size_t k = 0; k < written; ++k)
        palette[k] = table_[std::size_t(entries[k])];
    out.setPalette(std::span(palette).first(written));
    if (out.empty())
        return out;

    // A pixel takes the first written index of its colour, and equal colours
    // share their first entry: so the index of each first entry, then of each
    // picture index through its first entry.
    std::array<int, PaletteSize> indexOfFirst;
    indexOfFirst.fill(-1);
    for (std::size_t k = 0; k < written; ++k) {
        int& index = indexOfFirst[std::size_t(firstEntries_[std::size_t(entries[k])])];
        if (index < 0)
            index = int(k);
    }
    std::array<std::uint8_t, PaletteSize> indexOf{};
    for (std::size_t i = 0; i < PaletteSize; ++i)
        indexOf[i] = std::uint8_t(std::max(0, indexOfFirst[std::size_t(firstEntries_[i])]));
    fill(frame, indexOf, out);
    return out;
}

image::Bitmap IndexedCut::renderKeepingIndices(Rect frame) const
{
    image::Bitmap out = image::Bitmap::indexed(8, frame.width, frame.height);
    out.setPalette(table_);
    if (out.empty())
        return out;
    std::array<std::uint8_t, PaletteSize> indexOf{};
    for (std::size_t i = 0; i < PaletteSize; ++i)
        indexOf[i] = std::uint8_t(i);
    fill(frame, indexOf, out);
    return out;
}

void IndexedCut::fill(Rect frame, const std::array<std::uint8_t, PaletteSize>& indexOf,
                      image::Bitmap& out) const
{
    const int bitsPerPixel = out.bitsPerPixel();
    const FrameOverlap inside = overlapOf(frame);
    const std::uint8_t white =
        inside.covers(frame) ? 0 : std::uint8_t(nearestEntry(WhiteEntry, out.palette()));

    std::vector<std::uint8_t> indices(bitsPerPixel == 8 ? 0 : std::size_t(frame.width));
    for (int y = 0; y < frame.height; ++y) {
        std::uint8_t* row = bitsPerPixel == 8 ? out.scanLine(y) : indices.data();
        if (y < inside.y0 || y >= inside.y1 || inside.empty()) {
            std::fill_n(row, frame.width, white);
        } else {
            std::fill(row, row + inside.x0, white);
            const std::uint8_t* source = pixelsOf(frame, inside, y);
            for (int x = inside.x0; x < inside.x1; ++x)
                row[x] = indexOf[source[x - inside.x0]];
            std::fill(row + inside.x1, row + frame.width, white);
        }
        if (bitsPerPixel != 8)
            packRow(indices.data(), frame.width, bitsPerPixel, out.scanLine(y));
    }
}

}  // namespace palcut::core
