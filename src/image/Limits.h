#pragma once

#include <cstdint>

namespace palcut::image {

// The most pixels a picture read from a file may have (16384 x 16384): a
// larger claim is refused before any memory is taken for it.
inline constexpr std::int64_t kMaxPixels = std::int64_t{1} << 28;

}  // namespace palcut::image
