#pragma once

#include "core/PicturePart.h"
#include "image/Bitmap.h"
#include "image/ReadOptions.h"

#include <functional>
#include <string>

namespace palcut::cli {

// A short name of a pixel format for people: "8-bit palettised", "24-bit" ...
std::string describeFormat(image::PixelFormat format);

// Reads an 8-bit BMP picture (the BMP library's exceptions pass through).
// Any other picture is refused with a Failure naming the file and its format,
// from its header, before its pixels are read; `onHeader`, when given, sees
// the header first. A damaged file that still gives a picture is named in a
// warning on stderr.
image::Bitmap loadEightBitPicture(const std::string& fileName,
                                  const std::function<void(const image::PictureHeader&)>& onHeader = {});

// The part of an 8-bit BMP picture that `frame` covers, read from the file
// without the rest of its pixels; refused and warned about as above.
core::PicturePart readEightBitFramePart(const std::string& fileName, core::Rect frame);

}  // namespace palcut::cli
