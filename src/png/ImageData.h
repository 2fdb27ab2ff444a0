#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace palcut::png {

// Writes the bytes of row y (rowBytes of them) to `out`. Called from several
// threads at once, each with a scratch vector of its own to use as it likes.
using RowSource = std::function<void(int y, std::uint8_t* out, std::vector<std::uint8_t>& scratch)>;

// Takes the next piece of the image data, in order.
using PieceSink = std::function<void(std::span<const std::uint8_t>)>;

// The image data of a PNG file, its scanlines (each a filter byte 0 and the
// row) as one zlib stream deflated at `level`, handed to `emit` in pieces that
// follow each other. Deflated whole on the calling thread, a few rows at a
// time, in pieces of kPieceBytes and a last one; or in blocks of rows on
// several threads, a piece a block, each block primed with the 32 KiB of
// scanlines before it, so that the stream is within some 60 bytes a block of
// the one deflated whole. The blocks do not depend on the threads there are:
// the same rows give the same bytes on every machine. Throws std::bad_alloc
// when memory runs out, and what `emit` throws.
void deflateImageData(int height, std::size_t rowBytes, int level, bool inBlocks, const RowSource& rowAt,
                      const PieceSink& emit);

inline constexpr std::size_t kPieceBytes = std::size_t{256} << 10;

}  // namespace palcut::png
