#pragma once

#include "PaletteTable.h"

#include <array>
#include <cstdint>
#include <span>

namespace palcut::core {

// No table entry has the colour.
inline constexpr int NoEntry = -1;

// For each index of a picture palette, the table entry its colour matches (or NoEntry).
using FirstEntryMap = std::array<int, PaletteSize>;

// Finds, for any colour, the lowest table entry whose red, green and blue
// equal the colour's (the flags byte takes no part): the entry a first-match
// scan from index 0 upward would stop at.
class FirstMatch {
public:
    explicit FirstMatch(const PaletteTable& table);

    int entryOf(const PaletteEntry& colour) const;  // NoEntry when no entry has the colour

    // entryOf for each index of `palette`; indices past its end are black, as
    // in a picture whose palette is shorter than the table.
    FirstEntryMap entriesOf(std::span<const PaletteEntry> palette) const;

private:
    std::array<std::uint64_t, PaletteSize> keys_{};
};

// The index of the entry of `colours` nearest to `colour` (squared RGB
// distance, ties to the lowest index); 0 when `colours` is empty.
int nearestEntry(const PaletteEntry& colour, std::span<const PaletteEntry> colours);

}  // namespace palcut::core
