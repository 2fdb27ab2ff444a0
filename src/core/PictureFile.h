#pragma once

#include "fs/AtomicFile.h"
#include "image/Bitmap.h"
#include "image/ReadOptions.h"

#include <cstdint>
#include <string>
#include <vector>

namespace palcut::core {

// The file formats pictures are read from and cut-outs written to.
enum class PictureFormat { Bmp, Png };

// "BMP", "PNG".
const char* formatName(PictureFormat format);

// ".bmp", ".png".
const char* extensionOf(PictureFormat format);

struct LoadedPicture {
    image::Bitmap picture;
    PictureFormat format = PictureFormat::Bmp;  // as the file's first bytes tell it
};

// The format loadPicture reads a file as, told by its first bytes whatever its
// name: PNG for a regular file that begins with the PNG signature, BMP for
// every other one, also one that cannot be opened or is no regular file, so
// that the BMP reader's results and messages stay exactly as they are.
PictureFormat formatOfFile(const std::string& fileName);

// Reads the file as a picture of the given format. Either reader checks the
// header through `options` before any pixel and fills in the notes. The
// readers' exceptions (image/FileErrors.h, png::EInvalidPng) pass through; a
// failed read leaves whatever the caller held untouched.
image::Bitmap readPicture(const std::string& fileName, PictureFormat format, const image::ReadOptions& options = {});

// readPicture in the format formatOfFile tells.
LoadedPicture loadPicture(const std::string& fileName, const image::ReadOptions& options = {});

// The format a file is written in, from its name: PNG when it ends in ".png",
// in any mix of cases; BMP otherwise.
PictureFormat formatForName(const std::string& fileName);

// Writes a 1-, 4- or 8-bit bitmap into a file not yet committed; returns the
// bits per pixel the file holds (a PNG file takes the smallest depth that
// holds the highest index used), 0 when the bitmap has no pixels and nothing
// was written.
int writePicture(fs::AtomicFile& file, const image::Bitmap& bitmap, PictureFormat format);

// The bytes writePicture writes, for pictures small enough to go out in one
// write.
std::vector<std::uint8_t> encodePicture(const image::Bitmap& bitmap, PictureFormat format);

// Writes the bitmap in the format its name asks for (formatForName), whole or
// not at all: an existing regular file is replaced only once the new one is
// complete (see fs::AtomicFile).
void savePicture(const image::Bitmap& bitmap, const std::string& fileName);

}  // namespace palcut::core
