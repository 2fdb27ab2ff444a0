#include "PngFile.h"

#include "PngError.h"
#include "SpngContext.h"
#include "image/BitmapBuilder.h"
#include "image/FileErrors.h"
#include "image/Limits.h"
#include "image/PackedRow.h"

#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace palcut::png {

using image::Bitmap;
using image::EInvalidPng;
using image::BitmapBuilder;
using image::PaletteEntry;
using image::PixelFormat;

namespace {

constexpr std::array<std::uint8_t, kSignatureSize> kSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Metadata chunks (text, colour profiles, Exif) are kept by libspng while it
// reads, though they play no part here: one may inflate to at most
// kMaxChunkSize bytes, and all of them together take at most kMaxChunkCache.
// Image data is streamed and not counted.
constexpr std::size_t kMaxChunkSize = std::size_t{4} << 20;
constexpr std::size_t kMaxChunkCache = std::size_t{16} << 20;
// Pixels a side may have; the product of both is checked against kMaxPixels.
constexpr auto kMaxSide = static_cast<std::uint32_t>(image::kMaxPixels);
constexpr std::size_t kMaxColors = 256;

void limit(spng_ctx* context)
{
    throwIfFailed(spng_set_image_limits(context, kMaxSide, kMaxSide));
    throwIfFailed(spng_set_chunk_limits(context, kMaxChunkSize, kMaxChunkCache));
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
    // Mutated inputs seldom keep their checksums right: checked, nearly all
    // of them would stop at their first chunk.
    throwIfFailed(spng_set_crc_action(context, SPNG_CRC_USE, SPNG_CRC_USE));
#else
    // A bad checksum refuses the file wherever it is: tRNS is an ancillary
    // chunk, and dropping it quietly would lose the picture's transparency.
    throwIfFailed(spng_set_crc_action(context, SPNG_CRC_ERROR, SPNG_CRC_ERROR));
#endif
}

// Decodes every row into the bitmap. libspng hands back each row at the
// file's bit depth; below 8 bits the rows are spread to a byte per pixel, once
// each row is complete: at once without interlacing, after the last pass with.
void decodeRows(spng_ctx* context, const spng_ihdr& header, Bitmap& bitmap)
{
    const int width = bitmap.width();
    const std::size_t stride = bitmap.stride();
    std::uint8_t* store = BitmapBuilder::store(bitmap);
    const bool packed = header.bit_depth < 8;
    const bool interlaced = header.interlace_method != SPNG_INTERLACE_NONE;
    const std::size_t packedStride = (static_cast<std::size_t>(width) * header.bit_depth + 7) / 8;
    std::vector<std::uint8_t> packedRows(packed ? packedStride * (interlaced ? header.height : 1) : 0);

    int status = SPNG_OK;
    while (status != SPNG_EOI) {
        spng_row_info row{};
        status = spng_get_row_info(context, &row);
        // After the last row of a 1 x 1 interlaced picture libspng tells the
        // end here rather than by the row's result.
        if (status == SPNG_EOI) {
            break;
        }
        throwIfFailed(status);
        std::uint8_t* out = store + row.row_num * stride;
        std::size_t length = stride;
        if (packed) {
            out = packedRows.data() + (interlaced ? row.row_num * packedStride : 0);
            length = packedStride;
        }
        status = spng_decode_row(context, out, length);
        if (status != SPNG_EOI) {
            throwIfFailed(status);
        }
        if (packed && !interlaced) {
            image::unpackRow(out, width, header.bit_depth, store + row.row_num * stride);
        }
    }
    if (packed && interlaced) {
        for (std::uint32_t y = 0; y < header.height; ++y) {
            image::unpackRow(packedRows.data() + y * packedStride, width, header.bit_depth, store + y * stride);
        }
    }
}

// Inflates and checks the image data of a picture that is not kept, so that
// a damaged file is told from a valid one of another colour type. The data of
// a picture larger than a 256-colour one at the pixel cap is not looked at:
// inflating its rows would take memory in proportion, only to refuse it.
void checkImageData(spng_ctx* context)
{
    std::size_t imageSize = 0;
    throwIfFailed(spng_decoded_image_size(context, SPNG_FMT_PNG, &imageSize));
    if (imageSize > static_cast<std::size_t>(image::kMaxPixels)) {
        return;
    }
    throwIfFailed(spng_decode_image(context, nullptr, 0, SPNG_FMT_PNG, SPNG_DECODE_PROGRESSIVE));
    spng_ihdr header{};
    throwIfFailed(spng_get_ihdr(context, &header));
    // Scanlines of the first passes are shorter; none is longer than a row.
    std::vector<std::uint8_t> scanline(imageSize / header.height);
    int status = SPNG_OK;
    while (status != SPNG_EOI) {
        status = spng_decode_scanline(context, scanline.data(), scanline.size());
        if (status != SPNG_EOI) {
            throwIfFailed(status);
        }
    }
    throwIfFailed(spng_decode_chunks(context));
}

std::vector<PaletteEntry> paletteOf(const spng_plte& plte)
{
    std::vector<PaletteEntry> palette(kMaxColors);
    for (std::uint32_t i = 0; i < plte.n_entries && i < kMaxColors; ++i) {
        palette[i] = {plte.entries[i].red, plte.entries[i].green, plte.entries[i].blue, 0};
    }
    return palette;
}

// "palette, 4 bits per pixel", "RGB, 16 bits per sample": the file's own
// terms, for messages about pictures that are not read as they are stored.
std::string layoutOf(const spng_ihdr& header)
{
    const std::string depth = std::to_string(header.bit_depth);
    switch (header.color_type) {
    case SPNG_COLOR_TYPE_INDEXED:
        return "palette, " + depth + (header.bit_depth == 1 ? " bit per pixel" : " bits per pixel");
    case SPNG_COLOR_TYPE_GRAYSCALE:
        return "greyscale, " + depth + (header.bit_depth == 1 ? " bit per sample" : " bits per sample");
    case SPNG_COLOR_TYPE_GRAYSCALE_ALPHA:
        return "greyscale with alpha, " + depth + " bits per sample";
    case SPNG_COLOR_TYPE_TRUECOLOR:
        return "RGB, " + depth + " bits per sample";
    case SPNG_COLOR_TYPE_TRUECOLOR_ALPHA:
        return "RGBA, " + depth + " bits per sample";
    default:
        return "colour type " + std::to_string(header.color_type);
    }
}

SpngContext newDecoder()
{
    SpngContext context(spng_ctx_new(0));
    if (!context) {
        throwIfFailed(SPNG_EMEM);
    }
    return context;
}

}  // namespace

// libspng's decoder, and the file it reads while the reader lives.
struct PngReader::Decoder {
    std::optional<fs::InputFile> file;
    SpngContext context = newDecoder();  // freed before the file is closed
    spng_ihdr header{};
};

PngReader::PngReader(std::unique_ptr<Decoder> decoder, const image::ReadOptions& options) : decoder_(std::move(decoder))
{
    spng_ctx* context = decoder_->context.get();
    limit(context);
    spng_ihdr& header = decoder_->header;
    throwIfFailed(spng_get_ihdr(context, &header));
    if (std::uint64_t{header.width} * header.height > static_cast<std::uint64_t>(image::kMaxPixels)) {
        throwTooLarge();
    }
    if (options.notes != nullptr) {
        // A damaged file is refused, never read in part.
        *options.notes = {};
    }
    header_ = {static_cast<int>(header.width), static_cast<int>(header.height),
               header.color_type == SPNG_COLOR_TYPE_INDEXED ? PixelFormat::pf8bit : PixelFormat::pfDevice,
               layoutOf(header)};
}

PngReader::PngReader(PngReader&&) noexcept = default;
PngReader& PngReader::operator=(PngReader&&) noexcept = default;
PngReader::~PngReader() = default;

PngReader PngReader::open(fs::InputFile file, const image::ReadOptions& options)
{
    auto decoder = std::make_unique<Decoder>();
    throwIfFailed(spng_set_png_file(decoder->context.get(), file.stream()));
    decoder->file.emplace(std::move(file));
    return PngReader(std::move(decoder), options);
}

PngReader PngReader::over(std::span<const std::uint8_t> bytes, const image::ReadOptions& options)
{
    if (bytes.empty()) {
        // libspng takes no empty buffer; the file is cut short before it starts.
        throwIfFailed(SPNG_IO_EOF);
    }
    auto decoder = std::make_unique<Decoder>();
    throwIfFailed(spng_set_png_buffer(decoder->context.get(), bytes.data(), bytes.size()));
    return PngReader(std::move(decoder), options);
}

Bitmap PngReader::read()
{
    spng_ctx* context = decoder_->context.get();
    const spng_ihdr& header = decoder_->header;
    if (header_.format != PixelFormat::pf8bit) {
        checkImageData(context);
        return BitmapBuilder::withoutPixels(PixelFormat::pfDevice);
    }
    // Rows of one byte a pixel are padded to whole words: a narrow picture
    // takes up to 4 bytes a pixel.
    const int width = header_.width;
    const int height = header_.height;
    const std::uint64_t storeBytes = Bitmap::strideFor(width, 8) * std::uint64_t{header.height};
    if (storeBytes > image::kMaxPixelBytes) {
        throw EInvalidPng("too large: " + std::to_string(width) + " x " + std::to_string(height) + " pixels take " +
                          std::to_string(storeBytes) + " bytes, more than the limit of " +
                          std::to_string(image::kMaxPixelBytes));
    }

    // Starting the decoder reads every chunk before the image data, PLTE and
    // tRNS among them.
    throwIfFailed(spng_decode_image(context, nullptr, 0, SPNG_FMT_PNG, SPNG_DECODE_PROGRESSIVE));
    spng_plte plte{};
    throwIfFailed(spng_get_plte(context, &plte));
    spng_trns trns{};
    const int trnsStatus = spng_get_trns(context, &trns);
    if (trnsStatus != SPNG_ECHUNKAVAIL) {
        throwIfFailed(trnsStatus);
    }

    Bitmap bitmap = BitmapBuilder::allocate(PixelFormat::pf8bit, 8, width, height, false);
    decodeRows(context, header, bitmap);
    // The chunks after the image data, up to the end marker.
    throwIfFailed(spng_decode_chunks(context));

    BitmapBuilder::setPalette(bitmap, paletteOf(plte));
    if (trnsStatus == SPNG_OK) {
        bitmap.setAlpha({trns.type3_alpha, trns.type3_alpha + trns.n_type3_entries});
    }
    return bitmap;
}

bool hasSignature(std::span<const std::uint8_t> firstBytes)
{
    return firstBytes.size() >= kSignatureSize &&
        std::memcmp(firstBytes.data(), kSignature.data(), kSignatureSize) == 0;
}

Bitmap loadFromFile(const std::string& fileName, const image::ReadOptions& options)
{
    return PngReader::open(fs::InputFile::open(fileName), options).read();
}

Bitmap decode(std::span<const std::uint8_t> bytes, const image::ReadOptions& options)
{
    return PngReader::over(bytes, options).read();
}

}  // namespace palcut::png
