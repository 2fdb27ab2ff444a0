#pragma once

#include "image/Bitmap.h"

#include <string>

namespace palcut::cli {

// A short name of a pixel format for people: "8-bit palettised", "24-bit" ...
std::string describeFormat(image::PixelFormat format);

// Throws Failure, naming the file and its format, unless the picture is an 8-bit
// palettised one: the only kind whose palette entries can be cut out.
void requireEightBit(const image::Bitmap& picture, const std::string& fileName);

// Reads a BMP file (the BMP library's exceptions pass through) and requires it
// to be 8-bit.
image::Bitmap loadEightBitPicture(const std::string& fileName);

}  // namespace palcut::cli
