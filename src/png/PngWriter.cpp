#include "PngFile.h"

#include "PngError.h"
#include "SpngContext.h"
#include "fs/AtomicFile.h"
#include "image/FileErrors.h"
#include "image/PackedRow.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <functional>
#include <vector>
#include <zlib.h>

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

int highestIndex(const Bitmap& bitmap)
{
    const int bits = bitmap.bitsPerPixel();
    const int width = bitmap.width();
    std::vector<std::uint8_t> spread(bits == 8 ? 0 : static_cast<std::size_t>(width));
    int highest = 0;
    for (int y = 0; y < bitmap.height(); ++y) {
        const std::uint8_t* row = bitmap.scanLine(y);
        if (bits != 8) {
            image::unpackRow(row, width, bits, spread.data());
            row = spread.data();
        }
        highest = std::max<int>(highest, *std::max_element(row, row + width));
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
    throwIfFailed(spng().set_ihdr(context, &header));

    const auto colors = static_cast<std::uint32_t>(highest + 1);
    spng_plte plte{};
    plte.n_entries = colors;
    const std::vector<image::PaletteEntry>& palette = bitmap.palette();
    for (std::uint32_t i = 0; i < colors && i < palette.size(); ++i)
        plte.entries[i] = {palette[i].peRed, palette[i].peGreen, palette[i].peBlue, 255};
    throwIfFailed(spng().set_plte(context, &plte));

    // The entries up to the last kept one that is not opaque.
    const std::vector<std::uint8_t>& alpha = bitmap.alpha();
    std::size_t listed = std::min<std::size_t>(alpha.size(), colors);
    while (listed > 0 && alpha[listed - 1] == 255)
        --listed;
    if (listed > 0) {
        spng_trns trns{};
        trns.n_type3_entries = static_cast<std::uint32_t>(listed);
        std::copy_n(alpha.begin(), listed, trns.type3_alpha);
        throwIfFailed(spng().set_trns(context, &trns));
    }
}

// The bitmap's rows at the PNG's bit depth. Rows at the bitmap's own depth go
// as they are, unless their last byte holds fill bits, which need not be 0 in
// a bitmap; others are repacked, one at a time, into a buffer whose fill bits
// are 0.
class PngRows {
public:
    PngRows(const Bitmap& bitmap, int depth)
        : bitmap_(bitmap),
          depth_(depth),
          size_((static_cast<std::size_t>(bitmap.width()) * depth + 7) / 8),
          repacked_(depth == bitmap.bitsPerPixel() && (static_cast<std::size_t>(bitmap.width()) * depth) % 8 == 0
                        ? 0
                        : size_),
          spread_(repacked_.empty() || bitmap.bitsPerPixel() == 8 ? 0 : static_cast<std::size_t>(bitmap.width()))
    {
    }

    std::size_t size() const { return size_; }

    const std::uint8_t* row(int y)
    {
        const std::uint8_t* stored = bitmap_.scanLine(y);
        if (repacked_.empty()) {
            return stored;
        }
        if (!spread_.empty()) {
            image::unpackRow(stored, bitmap_.width(), bitmap_.bitsPerPixel(), spread_.data());
            stored = spread_.data();
        }
        std::fill(repacked_.begin(), repacked_.end(), std::uint8_t{0});
        image::packRow(stored, bitmap_.width(), depth_, repacked_.data());
        return repacked_.data();
    }

private:
    const Bitmap& bitmap_;
    int depth_;
    std::size_t size_;
    std::vector<std::uint8_t> repacked_;
    std::vector<std::uint8_t> spread_;  // a row of one index a byte, below 8 bits per pixel
};

// zlib's level and strategy for the image data (rows unfiltered, as libspng
// writes palette rows, and as Pillow does): its default level 6 and default
// strategy, which make the files Pillow makes, byte for byte in the image
// data. libspng's own strategy, Z_FILTERED, is for filtered rows of photos:
// over palette indices it gives up the short repeats sprites are made of, and
// level 2 keeps fewer of the long ones; either makes sprite sheets a fifth to
// a half larger. Image data deflate cannot shrink, such as noise, is stored
// (level 0): compressing it would take longer than all the rest for nothing.
// Runs of rows spread over the picture tell which: unless deflate takes at
// least 1/16 off them, the picture counts as noise. A small picture costs
// little either way and is not sampled.
constexpr int kCompressionLevel = 6;

int compressionLevelFor(const Bitmap& bitmap, int depth)
{
    constexpr std::size_t kSampleFrom = std::size_t{128} << 10;  // bytes of image data
    constexpr std::size_t kRunBytes = std::size_t{16} << 10;
    constexpr int kRuns = 8;
    PngRows rows(bitmap, depth);
    const std::size_t scanline = rows.size() + 1;  // the filter byte first
    const int height = bitmap.height();
    if (scanline * static_cast<std::size_t>(height) <= kSampleFrom) {
        return kCompressionLevel;
    }
    z_stream stream{};
    if (deflateInit(&stream, kCompressionLevel) != Z_OK) {
        return kCompressionLevel;
    }
    const int runRows = std::clamp(static_cast<int>(kRunBytes / scanline), 1, height);
    std::vector<std::uint8_t> run;
    std::vector<std::uint8_t> out(std::size_t{64} << 10);
    for (int r = 0; r < kRuns; ++r) {
        const int first = (height - runRows) * r / (kRuns - 1);
        run.clear();
        for (int y = first; y < first + runRows; ++y) {
            run.push_back(0);
            const std::uint8_t* row = rows.row(y);
            run.insert(run.end(), row, row + rows.size());
        }
        stream.next_in = run.data();
        stream.avail_in = static_cast<uInt>(run.size());
        const int flush = r + 1 == kRuns ? Z_FINISH : Z_NO_FLUSH;
        do {
            stream.next_out = out.data();
            stream.avail_out = static_cast<uInt>(out.size());
            deflate(&stream, flush);
        } while (stream.avail_out == 0);
    }
    const bool shrinks = stream.total_out * 16 <= stream.total_in * 15;
    deflateEnd(&stream);
    return shrinks ? kCompressionLevel : 0;
}

int writePng(const Bitmap& bitmap, const Sink& sink)
{
    const int bits = bitmap.bitsPerPixel();
    if (bits != 1 && bits != 4 && bits != 8) {
        throw image::EInvalidGraphic();
    }
    SpngContext context(spng().ctx_new(SPNG_CTX_ENCODER));
    if (!context) {
        throwIfFailed(SPNG_EMEM);
    }
    Output output{sink, nullptr};
    throwIfFailed(spng().set_png_stream(context.get(), writeToSink, &output));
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
    throwIfFailed(spng().set_option(context.get(), SPNG_IMG_COMPRESSION_LEVEL, compressionLevelFor(bitmap, depth)));
    throwIfFailed(spng().set_option(context.get(), SPNG_IMG_COMPRESSION_STRATEGY, Z_DEFAULT_STRATEGY));
    rethrowOrCheck(
        spng().encode_image(context.get(), nullptr, 0, SPNG_FMT_PNG, SPNG_ENCODE_PROGRESSIVE | SPNG_ENCODE_FINALIZE));
    PngRows rows(bitmap, depth);
    for (int y = 0; y < bitmap.height(); ++y) {
        rethrowOrCheck(spng().encode_row(context.get(), rows.row(y), rows.size()));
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

int write(fs::AtomicFile& file, const Bitmap& bitmap)
{
    if (bitmap.empty()) {
        return 0;
    }
    return writePng(bitmap, [&file](std::span<const std::uint8_t> piece) { file.write(piece); });
}

void saveToFile(const Bitmap& bitmap, const std::string& fileName)
{
    fs::AtomicFile file(fileName);
    write(file, bitmap);
    file.commit();
}

}  // namespace palcut::png
