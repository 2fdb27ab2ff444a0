#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace palcut::png {

// Writes the bytes of row y (rowBytes of them) to `out`. Called from several
// threads at once, each with a scratch vector of its own to use as it likes.
using RowSource = std::function<void(int y, std::uint8_t* out, std::vector<std::uint8_t>& scratch)>;

// The image data of a PNG file, its scanlines (each a filter byte 0 and the
// row) as one zlib stream deflated at `level`, in pieces that follow each
// other: the first starts with the stream's header, the last ends with its
// checksum. Deflated whole on the calling thread, or in blocks of rows on
// several threads: each block primed with the 32 KiB of scanlines before it,
// so that the stream is within some 60 bytes a block of the one deflated
// whole. The blocks do not depend on the threads there are: the same rows
// give the same bytes on every machine. Throws std::bad_alloc when memory
// runs out.
std::vector<std::vector<std::uint8_t>> deflateImageData(int height, std::size_t rowBytes, int level, bool inBlocks,
                                                        const RowSource& rowAt);

}  // namespace palcut::png
