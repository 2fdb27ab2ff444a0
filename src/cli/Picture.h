#pragma once

#include "core/files/PictureFile.h"
#include "core/cut/PicturePart.h"
#include "image/Bitmap.h"
#include "image/ReadOptions.h"

#include <functional>
#include <string>
#include <vector>

namespace palcut::cli {

// Reads an 8-bit BMP picture or a palette PNG picture, told apart by the
// file's first bytes (the readers' exceptions pass through; a damaged PNG
// file's is named after the file). Any other picture is refused with a
// Failure naming the file and its layout (image::PictureHeader::layout), from
// its header, before its pixels are read; `onHeader`, when given, sees the
// format and header first. What a file holds that did not reach the picture
// (core::readWarnings: a BMP file's pixel data cut short, a PNG file's indices
// past its palette, ...) is said in a warning on stderr once it is read.
core::LoadedPicture
loadEightBitPicture(const std::string& fileName,
                    const std::function<void(core::PictureFormat, const image::PictureHeader&)>& onHeader = {});

// The part of an 8-bit picture that `frame` covers: of a BMP file, read
// without the rest of its pixels; of a PNG file, the whole picture. Refused
// and warned about as above.
core::PicturePart readEightBitFramePart(const std::string& fileName, core::Rect frame);

}  // namespace palcut::cli
