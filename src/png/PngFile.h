#pragma once

#include "fs/AtomicFile.h"
#include "fs/InputFile.h"
#include "image/Bitmap.h"
#include "image/ReadOptions.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace palcut::png {

// The 8 bytes every PNG file starts with.
inline constexpr std::size_t kSignatureSize = 8;

// Whether the first bytes of a file are the PNG signature.
bool hasSignature(std::span<const std::uint8_t> firstBytes);

// A PNG file whose header has been read; the picture is decoded when asked
// for. The file stays open while the reader lives.
class PngReader {
public:
    // Reads an open file up to its header (IHDR) and clears options.notes: a
    // damaged file gives no notes, it is refused whole. Throws as
    // loadFromFile does; a picture of more than image::kMaxPixels pixels is
    // refused here.
    static PngReader open(fs::InputFile file, const image::ReadOptions& options = {});
    // The same over bytes in memory, which must outlive the reader.
    static PngReader over(std::span<const std::uint8_t> bytes, const image::ReadOptions& options = {});

    PngReader(PngReader&&) noexcept;
    PngReader& operator=(PngReader&&) noexcept;
    ~PngReader();

    // The size, pf8bit for a palette file and pfDevice for any other, and
    // the file's colour type and depth as its layout: known before any pixel
    // is read, so that a caller can refuse a picture before it costs time
    // and memory.
    const image::PictureHeader& header() const { return header_; }

    // Reads the rest of the file and gives the picture loadFromFile gives.
    // The file is read once: call this at most once.
    image::Bitmap read();

private:
    struct Decoder;
    PngReader(std::unique_ptr<Decoder> decoder, const image::ReadOptions& options);

    std::unique_ptr<Decoder> decoder_;
    image::PictureHeader header_;
};

// Reads a whole PNG file. A palette file (1, 2, 4 or 8 bits, interlaced or
// not) gives an 8-bit picture, one byte per pixel holding its index as stored;
// its palette is the file's, completed with black to 256 entries, and the
// alpha of the entries the tRNS chunk lists is kept with it. A valid file of
// any other colour type gives a picture without pixels (pfDevice), which no
// caller takes for an 8-bit one. A damaged file (bad signature or checksum,
// bad compressed data, a chunk missing, misplaced or cut short) throws
// image::EInvalidPng naming the fault; a file that cannot be opened
// EFOpenError, one that cannot be read EReadError. Only a regular file is
// opened (fs::InputFile::open). The file is closed on every path. A picture
// whose 8-bit rows would take more than image::kMaxPixelBytes is refused as
// too large.
image::Bitmap loadFromFile(const std::string& fileName, const image::ReadOptions& options = {});

// The same reader over bytes already in memory (the fuzzer's entry point).
image::Bitmap decode(std::span<const std::uint8_t> bytes, const image::ReadOptions& options = {});

// The bytes saveToFile writes for a 1-, 4- or 8-bit bitmap: a palette PNG with
// exactly the bitmap's pixel indices and colours. Its palette stops after the
// highest index a pixel uses, and its bit depth is the smallest of 1, 2, 4
// and 8 that holds that index. When one of those entries is not opaque in the
// bitmap's alpha table, a tRNS chunk carries their alpha. Nothing for a bitmap
// without pixels, as for BMP. Throws EInvalidGraphic for a bitmap of another
// depth.
std::vector<std::uint8_t> encode(const image::Bitmap& bitmap);

// Writes those bytes into a file not yet committed; returns the PNG's bit
// depth (0 for a bitmap without pixels, when nothing is written).
int write(fs::AtomicFile& file, const image::Bitmap& bitmap);

// Writes those bytes to a temporary file in the target's folder that takes
// the target's place once complete: a failure leaves an existing target
// exactly as it was and no temporary behind.
void saveToFile(const image::Bitmap& bitmap, const std::string& fileName);

}  // namespace palcut::png
