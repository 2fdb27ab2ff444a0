#include "WrittenPalette.h"

#include "ColorAnalysis.h"
#include "ColorMatch.h"
#include "ReadOuts.h"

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

std::string writtenCellTip(int index, const PaletteTable& table, const WrittenPalette& written)
{
    const std::string tip = paletteCellTip(index, table, ColorFlags{});
    const int entry = written.entryOf[std::size_t(index)];
    if (entry == NoEntry)
        return tip;
    if (written.keptFirst != index)
        return tip + "\nused: becomes entry " + std::to_string(entry);
    return tip +
        (written.plan.firstAdded ? "\nkept first, though not used: becomes entry 0" : "\nkept first: becomes entry 0");
}

}  // namespace palcut::core
