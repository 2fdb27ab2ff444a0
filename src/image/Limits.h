#pragma once

#include <cstdint>
#include <string>

namespace palcut::image {

// The readers' caps: a picture read from a file may have at most this many
// pixels, and its pixel store (rows of whole 32-bit words) at most this many
// bytes. Both let the largest 8-bit picture worked on, 16384 x 16384, through;
// a larger claim is refused before any memory is taken for it.
inline constexpr std::int64_t kMaxPixels = std::int64_t{1} << 28;
inline constexpr std::uint64_t kMaxPixelBytes = std::uint64_t{1} << 28;

// Why a picture of this size and depth is over the caps ("too large: ..."),
// or an empty string when it is not.
std::string tooLargeReason(std::int64_t width, std::int64_t height, int bitsPerPixel);

}  // namespace palcut::image
