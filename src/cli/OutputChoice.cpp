#include "OutputChoice.h"

#include "Failure.h"
#include "core/CompactPalette.h"

#include <algorithm>
#include <string>

namespace palcut::cli {

namespace {

bool sameColour(const core::PaletteEntry& a, const core::PaletteEntry& b)
{
    return a.peRed == b.peRed && a.peGreen == b.peGreen && a.peBlue == b.peBlue;
}

// The analysis flags only the first entry of each colour, so an index stands
// for the lowest entry of the same colour.
int firstOfColour(const core::PaletteTable& table, int index)
{
    int first = 0;
    while (!sameColour(table[first], table[index]))
        ++first;
    return first;
}

std::vector<int> usedIndices(const core::ColorFlags& used)
{
    std::vector<int> indices;
    for (int i = 0; i < core::PaletteSize; ++i)
        if (used[i] != 0)
            indices.push_back(i);
    return indices;
}

// Source indices in the order of the written table, with --first applied.
std::vector<int> orderOf(const core::Analysis& analysis, const core::PaletteTable& table,
                         const OutputChoice& choice)
{
    std::vector<int> order = usedIndices(analysis.used);
    if (!choice.first)
        return order;
    const int first = firstOfColour(table, *choice.first);
    if (analysis.used[first] != 0) {
        const auto at = std::find(order.begin(), order.end(), first);
        std::rotate(order.begin(), at, at + 1);
    } else if (choice.depth) {
        // Its colour is none of the used ones, so the table stays free of repeats.
        order.insert(order.begin(), *choice.first);
    }
    return order;
}

// The picture's indices under the frame; outside the picture the index the
// conversion gives white in the picture's own table.
bmp::Bitmap keptIndices(const bmp::Bitmap& picture, core::Rect frame,
                        const core::Analysis& analysis, const OutputPlan& plan)
{
    core::Region white(1, 1);
    white.row(0)[0] = core::WhitePixel;
    const std::uint8_t whiteIndex = core::convertRegion(white, 8, plan.palette).scanLine(0)[0];

    bmp::Bitmap out = bmp::Bitmap::indexed(8, analysis.region.width(), analysis.region.height());
    out.setPalette(plan.palette);
    // 64-bit so that frames far outside the picture cannot overflow.
    const long long left = frame.left;
    const long long x0 = std::max(0LL, -left);
    const long long x1 = std::min<long long>(frame.width, picture.width() - left);
    for (int y = 0; y < out.height(); ++y) {
        std::uint8_t* row = out.scanLine(y);
        const long long sy = static_cast<long long>(frame.top) + y;
        if (sy < 0 || sy >= picture.height() || x0 >= x1) {
            std::fill_n(row, out.width(), whiteIndex);
            continue;
        }
        std::fill(row, row + x0, whiteIndex);
        std::copy_n(picture.scanLine(int(sy)) + (left + x0), x1 - x0, row + x0);
        std::fill(row + x1, row + out.width(), whiteIndex);
    }
    return out;
}

}  // namespace

std::string bitsPerPixelText(int bits)
{
    return std::to_string(bits) + (bits == 1 ? " bit per pixel" : " bits per pixel");
}

OutputPlan planOutput(const core::Analysis& analysis, const core::PaletteTable& table,
                      const OutputChoice& choice)
{
    OutputPlan plan;
    if (choice.keepPalette) {
        plan.keepPalette = true;
        plan.palette.assign(table.begin(), table.end());
        for (int i = 0; i < core::PaletteSize; ++i)
            plan.sourceIndex.push_back(i);
        return plan;
    }

    plan.sourceIndex = orderOf(analysis, table, choice);
    for (const int index : plan.sourceIndex)
        plan.palette.push_back(table[index]);
    plan.bitsPerPixel = choice.depth ? *choice.depth : core::outputBitsPerPixel(analysis.bitDepth);

    const std::size_t capacity = std::size_t(1) << plan.bitsPerPixel;
    if (plan.palette.size() > capacity) {
        const std::string count = std::to_string(analysis.colorCount);
        const std::string limit =
            bitsPerPixelText(plan.bitsPerPixel) + " can hold (" + std::to_string(capacity) + ")";
        if (plan.palette.size() > std::size_t(analysis.colorCount))
            throw Failure("the region uses " + count + " colours; with index " +
                          std::to_string(*choice.first) + " from --first that makes " +
                          std::to_string(plan.palette.size()) + ", more than " + limit);
        throw Failure("the region uses " + count + " colours, more than " + limit);
    }
    return plan;
}

bmp::Bitmap renderOutput(const bmp::Bitmap& picture, core::Rect frame,
                         const core::Analysis& analysis, const OutputPlan& plan)
{
    if (plan.keepPalette)
        return keptIndices(picture, frame, analysis, plan);
    return core::convertRegion(analysis.region, plan.bitsPerPixel, plan.palette);
}

}  // namespace palcut::cli
