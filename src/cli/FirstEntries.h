#pragma once

#include "core/PaletteTable.h"

#include <array>

namespace palcut::cli {

// For each palette index, the entry the analysis flags for a pixel of that
// index's colour (the lowest entry of the same colour), and the entry it flags
// for white. Asked of core's analysis once per picture, so that the matching
// rule lives in core alone.
class FirstEntries {
public:
    static constexpr int None = -1;

    explicit FirstEntries(const core::PaletteTable& table);

    // Never None: an index's colour matches at least its own entry.
    int of(int index) const { return first_[std::size_t(index)]; }
    int white() const { return white_; }  // None when no entry is white

private:
    std::array<int, core::PaletteSize> first_{};
    int white_ = None;
};

}  // namespace palcut::cli
