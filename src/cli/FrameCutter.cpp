/*
 * Counts the colours a frame uses and renders that frame as an indexed bitmap, both from the
 * picture's palette indices. A frame may reach past the picture, so analysis and rendering start
 * from the same clipping step and treat whatever lies outside as white. Analysis comes first: its
 * result is what an output plan is chosen from, and rendering follows that plan for the depth, the
 * palette and the order of the entries. Rendering maps source indices through a table built once
 * per frame and packs rows when the depth is below 8.
 */
#include "FrameCutter.h"

#include "core/ColorAnalysis.h"
#include "core/CompactPalette.h"

#include <algorithm>
#include <vector>

namespace palcut::cli {

namespace {

// Which output index core's conversion gives white (the pixels outside the picture).
std::uint8_t whiteIndexFor(const OutputPlan& plan)
{
    // The index sits in the top bits of the first byte: at 4 bits per pixel index 3 arrives as
    // 0x30, and the shift by 4 gives 3 back.
    core::Region white(1, 1);
    white.row(0)[0] = core::WhitePixel;
    const bmp::Bitmap converted = core::convertRegion(white, plan.bitsPerPixel, plan.palette);
    return std::uint8_t(converted.scanLine(0)[0] >> (8 - plan.bitsPerPixel));
}

// Pixels packed from the most significant bits of each byte into a zeroed row.
void packRow(const std::uint8_t* indices, int width, int bitsPerPixel, std::uint8_t* out)
{
    // At 4 bits the indices 3 and 10 are shifted by 4 and 0 and make 0x3A. An index that needs
    // more than bitsPerPixel bits would spill into its neighbour.
    const int perByte = 8 / bitsPerPixel;
    for (int x = 0; x < width; ++x)
        out[x / perByte] = std::uint8_t(out[x / perByte] |
                                        indices[x] << (8 - bitsPerPixel * (x % perByte + 1)));
}

}  // namespace

// Both arguments are kept by reference and must outlive the cutter.
FrameCutter::FrameCutter(const bmp::Bitmap& picture, const FirstEntries& firsts)
    : picture_(picture), firsts_(firsts)
{
}

FrameCutter::Inside FrameCutter::insideOf(core::Rect frame) const
{
    // 64-bit so that frames far outside the picture cannot overflow.
    const long long left = frame.left;
    const long long top = frame.top;
    // With left = -3, width 10 and a picture 5 wide, x0 is 3 and x1 is min(10, 8) = 8: frame
    // columns 3 to 7 show picture columns 0 to 4.
    const long long x0 = std::max(0LL, -left);
    const long long y0 = std::max(0LL, -top);
    const long long x1 = std::min<long long>(frame.width, picture_.width() - left);
    const long long y1 = std::min<long long>(frame.height, picture_.height() - top);
    if (x0 >= x1 || y0 >= y1)
        return {};
    return {int(x0), int(y0), int(x1), int(y1)};
}

FrameColours FrameCutter::analyse(core::Rect frame) const
{
    FrameColours colours;
    // Without this return an empty frame would count as not covered and get white flagged below.
    if (frame.empty()) {
        colours.bitDepth = core::bitDepthFor(0);
        return colours;
    }
    const Inside inside = insideOf(frame);
    std::array<std::uint8_t, core::PaletteSize> present{};
    int seen = 0;
    for (int y = inside.y0; y < inside.y1 && seen < core::PaletteSize; ++y) {
        const std::uint8_t* row = picture_.scanLine(frame.top + y) + (frame.left + inside.x0);
        for (int x = 0; x < inside.x1 - inside.x0; ++x)
            present[row[x]] = 1;
        // Once every index has turned up, the rest of the frame cannot add one.
        seen = int(std::count(present.begin(), present.end(), std::uint8_t(1)));
    }
    // Indices of one colour fall together here: if 5 and 9 look the same, both flag entry 5 and
    // count once.
    for (int i = 0; i < core::PaletteSize; ++i)
        if (present[std::size_t(i)] != 0)
            colours.used[std::size_t(firsts_.of(i))] = 1;
    if (!inside.covers(frame) && firsts_.white() != FirstEntries::None)
        colours.used[std::size_t(firsts_.white())] = 1;

    colours.colorCount = int(std::count_if(colours.used.begin(), colours.used.end(),
                                           [](std::uint8_t f) { return f != 0; }));
    colours.bitDepth = core::bitDepthFor(colours.colorCount);
    return colours;
}

bmp::Bitmap FrameCutter::render(core::Rect frame, const OutputPlan& plan) const
{
    bmp::Bitmap out = bmp::Bitmap::indexed(plan.bitsPerPixel, frame.width, frame.height);
    out.setPalette(plan.palette);
    if (out.empty())
        return out;

    // Output index of each source index. The written palette has no two
    // entries of one colour, so each used colour has exactly one index.
    std::array<std::uint8_t, core::PaletteSize> indexOf{};
    if (plan.keepPalette) {
        for (int i = 0; i < core::PaletteSize; ++i)
            indexOf[std::size_t(i)] = std::uint8_t(i);
    } else {
        // Finds the written slot through the first entry of a colour: with sourceIndex {7, 2} and
        // 9 a duplicate of 2, source indices 2 and 9 both become 1.
        std::array<int, core::PaletteSize> slotOfFirst;
        slotOfFirst.fill(-1);
        for (std::size_t k = 0; k < plan.sourceIndex.size(); ++k) {
            int& slot = slotOfFirst[std::size_t(firsts_.of(plan.sourceIndex[k]))];
            if (slot < 0)
                slot = int(k);
        }
        for (int i = 0; i < core::PaletteSize; ++i)
            indexOf[std::size_t(i)] = std::uint8_t(std::max(0, slotOfFirst[std::size_t(firsts_.of(i))]));
    }

    const Inside inside = insideOf(frame);
    const std::uint8_t white = inside.covers(frame) ? 0 : whiteIndexFor(plan);

    // At 8 bits rows are written straight into the bitmap; below that they are gathered here at
    // one byte per pixel and then packed.
    std::vector<std::uint8_t> indices(plan.bitsPerPixel == 8 ? 0 : std::size_t(frame.width));
    for (int y = 0; y < frame.height; ++y) {
        std::uint8_t* row = plan.bitsPerPixel == 8 ? out.scanLine(y) : indices.data();
        if (y < inside.y0 || y >= inside.y1 || inside.empty()) {
            std::fill_n(row, frame.width, white);
        } else {
            std::fill(row, row + inside.x0, white);
            const std::uint8_t* source = picture_.scanLine(frame.top + y) + (frame.left + inside.x0);
            for (int x = inside.x0; x < inside.x1; ++x)
                row[x] = indexOf[source[x - inside.x0]];
            std::fill(row + inside.x1, row + frame.width, white);
        }
        if (plan.bitsPerPixel != 8)
            packRow(indices.data(), frame.width, plan.bitsPerPixel, out.scanLine(y));
    }
    return out;
}

}  // namespace palcut::cli
