#pragma once

#include "image/Bitmap.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace palcut::bmp {

// Reads a whole BMP file. A 0-byte file gives the empty picture (pfDevice).
// Throws one of the exceptions of image/FileErrors.h; the file is closed on every path.
// Being a function returning a fresh value, a failed read leaves whatever the
// caller held untouched.
image::Bitmap loadFromFile(const std::string& fileName);

// The same reader over bytes already in memory (the fuzzer's entry point).
image::Bitmap decode(std::span<const std::uint8_t> bytes);

// The exact bytes saveToFile writes for a 1-, 4- or 8-bit bitmap: nothing for a
// bitmap without pixels.
std::vector<std::uint8_t> encode(const image::Bitmap& bitmap);

// Writes a 1-, 4- or 8-bit bitmap. The bytes go to a temporary file in the
// target's folder that is renamed over the target once complete, so a failure
// leaves an existing target exactly as it was and no temporary behind.
void saveToFile(const image::Bitmap& bitmap, const std::string& fileName);

}  // namespace palcut::bmp
