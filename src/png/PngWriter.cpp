#include "PngFile.h"

#include "PngError.h"
#include "SpngContext.h"
#include "image/AtomicFile.h"
#include "image/FileErrors.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <functional>
#include <vector>

namespace palcut::png {

using image::Bitmap;

namespace {

using Sink = std::function<void(std::span<const std::uint8_t>)>;

// Where libspng's output goes. An exception from the sink cannot cross
// libspng's C frames: it is kept and thrown again once libspng has returned.
struct Output {
    Sink sink;
    std::exception_ptr failure;
};

int writeToSink(spng_ctx*, void* user, void* bytes, std::size_t length)
{
    auto* output = static_cast<Output*>(user);
    try {
        output->sink({static_cast<const std::uint8_t*>(bytes), length});
    } catch (...) {
        output->failure = std::current_exception();
        return SPNG_IO_ERROR;
    }
    return 0;
}

int indexAt(const std::uint8_t* row, int x, int bitsPerPixel)
{
    const int perByte = 8 / bitsPerPixel;
    const int shift = 8 - bitsPerPixel * (x % perByte + 1);
    return row[x / perByte] >> shift & ((1 << bitsPerPixel) - 1);
}

int highestIndex(const Bitmap& bitmap)
{
    const int bits = bitmap.bitsPerPixel();
    const int width = bitmap.width();
    int highest = 0;
    for (int y = 0; y < bitmap.height(); ++y) {
        const std::uint8_t* row = bitmap.scanLine(y);
        if (bits == 8) {
            highest = std::max<int>(highest, *std::max_element(row, row + width));
        } else {
            for (int x = 0; x < width; ++x)
                highest = std::max(highest, indexAt(row, x, bits));
        }
    }
    return highest;
}

int bitDepthFor(int highest)
{
    for (int depth : {1, 2, 4}) {
        if (highest < 1 << depth)
            return depth;
    }
    return 8;
}

// The PNG header, palette and transparency of the bitmap, whose pixels use
// entries 0 to highest.
void describe(spng_ctx* context, const Bitmap& bitmap, int highest, int depth)
{
    spng_ihdr header{};
    header.width = static_cast<std::uint32_t>(bitmap.width());
    header.height = static_cast<std::uint32_t>(bitmap.height());
    header.bit_depth = static_cast<std::uint8_t>(depth);
    header.color_type = SPNG_COLOR_TYPE_INDEXED;
    throwIfFailed(spng_set_ihdr(context, &header));

    const auto colors = static_cast<std::uint32_t>(highest + 1);
    spng_plte plte{};
    plte.n_entries = colors;
    const std::vector<image::PaletteEntry>& palette = bitmap.palette();
    for (std::uint32_t i = 0; i < colors && i < palette.size(); ++i)
        plte.entries[i] = {palette[i].peRed, palette[i].peGreen, palette[i].peBlue, 255};
    throwIfFailed(spng_set_plte(context, &plte));

    // The entries up to the last kept one that is not opaque.
    const std::vector<std::uint8_t>& alpha = bitmap.alpha();
    std::size_t listed = std::min<std::size_t>(alpha.size(), colors);
    while (listed > 0 && alpha[listed - 1] == 255)
        --listed;
    if (listed > 0) {
        spng_trns trns{};
        trns.n_type3_entries = static_cast<std::uint32_t>(listed);
        std::copy_n(alpha.begin(), listed, trns.type3_alpha);
        throwIfFailed(spng_set_trns(context, &trns));
    }
}

// Repacks a bitmap row to the PNG's bit depth into `out`, which is zeroed
// first, so that the fill bits after the last pixel are 0.
void repackRow(const std::uint8_t* row, int width, int bitsPerPixel, int depth, std::vector<std::uint8_t>& out)
{
    std::fill(out.begin(), out.end(), std::uint8_t{0});
    const int perByte = 8 / depth;
    for (int x = 0; x < width; ++x) {
        const int shift = 8 - depth * (x % perByte + 1);
        out[x / perByte] = static_cast<std::uint8_t>(out[x / perByte] | indexAt(row, x, bitsPerPixel) << shift);
    }
}

int writePng(const Bitmap& bitmap, const Sink& sink)
{
    const int bits = bitmap.bitsPerPixel();
    if (bits != 1 && bits != 4 && bits != 8) {
        throw image::EInvalidGraphic();
    }
    SpngContext context(spng_ctx_new(SPNG_CTX_ENCODER));
    if (!context) {
        throwIfFailed(SPNG_EMEM);
    }
    Output output{sink, nullptr};
    throwIfFailed(spng_set_png_stream(context.get(), writeToSink, &output));
    const int highest = highestIndex(bitmap);
    const int depth = bitDepthFor(highest);
    describe(context.get(), bitmap, highest, depth);

    const auto rethrowOrCheck = [&output](int status) {
        if (output.failure) {
            std::rethrow_exception(output.failure);
        }
        if (status != SPNG_OK && status != SPNG_EOI) {
            throw image::EWriteError();
        }
    };
    rethrowOrCheck(spng_encode_image(context.get(), nullptr, 0, SPNG_FMT_PNG,
                                     SPNG_ENCODE_PROGRESSIVE | SPNG_ENCODE_FINALIZE));
    // Rows at the bitmap's own depth go as they are, unless their last byte
    // holds fill bits, which need not be 0 in a bitmap.
    const int width = bitmap.width();
    const std::size_t rowBytes = (static_cast<std::size_t>(width) * depth + 7) / 8;
    const bool asStored = depth == bits && (static_cast<std::size_t>(width) * bits) % 8 == 0;
    std::vector<std::uint8_t> repacked(asStored ? 0 : rowBytes);
    for (int y = 0; y < bitmap.height(); ++y) {
        const std::uint8_t* row = bitmap.scanLine(y);
        if (!asStored) {
            repackRow(row, width, bits, depth, repacked);
            row = repacked.data();
        }
        rethrowOrCheck(spng_encode_row(context.get(), row, rowBytes));
    }
    return depth;
}

}  // namespace

std::vector<std::uint8_t> encode(const Bitmap& bitmap)
{
    std::vector<std::uint8_t> bytes;
    if (!bitmap.empty()) {
        writePng(bitmap, [&bytes](std::span<const std::uint8_t> piece) {
            bytes.insert(bytes.end(), piece.begin(), piece.end());
        });
    }
    return bytes;
}

int write(image::AtomicFile& file, const Bitmap& bitmap)
{
    if (bitmap.empty()) {
        return 0;
    }
    return writePng(bitmap, [&file](std::span<const std::uint8_t> piece) { file.write(piece); });
}

void saveToFile(const Bitmap& bitmap, const std::string& fileName)
{
    image::AtomicFile file(fileName);
    write(file, bitmap);
    file.commit();
}

}  // namespace palcut::png
