#include "FirstEntries.h"

#include "core/ColorAnalysis.h"

#include <algorithm>

namespace palcut::cli {

namespace {

int flaggedEntry(const core::Analysis& analysis)
{
    const auto it = std::find_if(analysis.used.begin(), analysis.used.end(),
                                 [](std::uint8_t flag) { return flag != 0; });
    return it == analysis.used.end() ? FirstEntries::None : int(it - analysis.used.begin());
}

}  // namespace

FirstEntries::FirstEntries(const core::PaletteTable& table)
{
    // One pixel of every index; analysing each alone flags the entry its colour matches.
    bmp::Bitmap everyIndex = bmp::Bitmap::indexed(8, core::PaletteSize, 1);
    everyIndex.setPalette(table);
    for (int i = 0; i < core::PaletteSize; ++i)
        everyIndex.scanLine(0)[i] = std::uint8_t(i);
    for (int i = 0; i < core::PaletteSize; ++i)
        first_[std::size_t(i)] = flaggedEntry(core::analyseRegion(&everyIndex, table, {i, 0, 1, 1}));
    // Without a picture a frame is all white.
    white_ = flaggedEntry(core::analyseRegion(nullptr, table, {0, 0, 1, 1}));
}

}  // namespace palcut::cli
