#include "WrittenPalette.h"

#include "ColorAnalysis.h"
#include "ColorMatch.h"

#include <algorithm>

namespace palcut::core {

WrittenPalette writtenPalette(const ColorFlags& used, int bitDepth, const PaletteTable& table,
                              std::span<const std::uint8_t> alpha, std::optional<int> keptFirst)
{
    const int count = int(std::count_if(used.begin(), used.end(), [](std::uint8_t flag) { return flag != 0; }));
    WrittenPalette written;
    written.plan = planOutput({used, count, bitDepth}, FirstMatch(table, alpha).entriesOf(table, alpha),
                              {keptFirst, std::nullopt, false});
    written.bitDepth = written.plan.firstAdded ? bitDepthFor(written.colorCount()) : bitDepth;
    written.keptFirst = keptFirst;
    written.entryOf.fill(NoEntry);
    for (int entry = 0; entry < written.colorCount(); ++entry) {
        const int source = written.plan.sourceIndex[std::size_t(entry)];
        if (used[std::size_t(source)] != 0)
            written.entryOf[std::size_t(source)] = entry;
    }
    // It stands for the lowest entry of its colour, which is written first.
    if (keptFirst)
        written.entryOf[std::size_t(*keptFirst)] = 0;
    return written;
}

}  // namespace palcut::core
