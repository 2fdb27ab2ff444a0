#include "BmpFile.h"

#include "image/AtomicFile.h"
#include "image/BitmapBuilder.h"
#include "image/FileErrors.h"
#include "image/Limits.h"
#include "image/FileKind.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>
#include <utility>

namespace palcut::bmp {

using image::Bitmap;
using image::BitmapBuilder;
using image::PaletteEntry;
using image::PixelFormat;
using image::EFOpenError;
using image::EReadError;
using image::EInvalidGraphic;
using image::ReadOptions;

namespace {

constexpr std::uint32_t kRgb = 0;
constexpr std::uint32_t kRle8 = 1;
constexpr std::uint32_t kRle4 = 2;
constexpr std::uint32_t kBitFields = 3;

constexpr std::uint32_t kFileHeaderSize = 14;
constexpr std::uint32_t kCoreHeaderSize = 12;
constexpr std::uint32_t kInfoHeaderSize = 40;
// Headers of 16 to 39 bytes are the short forms of the OS/2 2.x header.
constexpr std::uint32_t kSmallestInfoHeader = 16;
// Only this much of a larger header is kept: the rest is never looked at.
constexpr std::uint32_t kKeptHeaderSize = 124;
constexpr std::uint32_t kMaskBytes = 12;
constexpr std::size_t kMaxColors = 256;

std::uint16_t u16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

std::uint32_t u32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::int32_t i32(const std::uint8_t* p) {
    return static_cast<std::int32_t>(u32(p));
}

// Where the reader takes its bytes from, front to back.
class Source {
public:
    explicit Source(std::string name) : name_(std::move(name)) {}
    virtual ~Source() = default;
    // Copies up to count bytes to out; returns how many came before the end.
    virtual std::size_t readSome(std::uint8_t* out, std::size_t count) = 0;
    // Passes over count bytes (callers have checked that they are there).
    virtual void skip(std::uint64_t count) = 0;

    bool read(std::uint8_t* out, std::size_t count) { return readSome(out, count) == count; }

    // A reason for a message, naming the file when there is one.
    std::string reason(const std::string& why) const {
        if (name_.empty()) {
            return why;
        }
        return why.empty() ? name_ : name_ + ": " + why;
    }

private:
    std::string name_;
};

class MemorySource final : public Source {
public:
    explicit MemorySource(std::span<const std::uint8_t> bytes) : Source({}), bytes_(bytes) {}

    std::size_t readSome(std::uint8_t* out, std::size_t count) override {
        const std::size_t n = std::min(count, bytes_.size() - pos_);
        if (n > 0) {
            std::memcpy(out, bytes_.data() + pos_, n);
        }
        pos_ += n;
        return n;
    }

    void skip(std::uint64_t count) override {
        pos_ += static_cast<std::size_t>(std::min<std::uint64_t>(count, bytes_.size() - pos_));
    }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
};

// Unbuffered on purpose: the headers are a few small reads, and the pixel
// block goes from the file straight into the bitmap's memory.
class FileSource final : public Source {
public:
    FileSource(int fd, const std::string& fileName) : Source(fileName), fd_(fd) {}

    std::size_t readSome(std::uint8_t* out, std::size_t count) override {
        std::size_t done = 0;
        while (done < count) {
            const ssize_t got = ::read(fd_, out + done, count - done);
            if (got == 0) {
                break;
            }
            if (got < 0) {
                if (errno == EINTR) {
                    continue;
                }
                throw EReadError(reason(image::systemReason(errno)), errno);
            }
            done += static_cast<std::size_t>(got);
        }
        return done;
    }

    void skip(std::uint64_t count) override {
        if (::lseek(fd_, static_cast<off_t>(count), SEEK_CUR) < 0) {
            throw EReadError(reason(image::systemReason(errno)), errno);
        }
    }

private:
    int fd_;
};

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }

    int get() const { return fd_; }

private:
    int fd_;
};

// The fields of the info header that reading interprets; a core header and the
// short OS/2 2.x headers are widened to this, their missing fields 0.
struct InfoHeader {
    std::uint32_t size = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint16_t planes = 0;
    std::uint16_t bitCount = 0;
    std::uint32_t compression = 0;
    std::uint32_t sizeImage = 0;
    std::uint32_t clrUsed = 0;
    std::uint32_t greenMask = 0;
};

InfoHeader readInfoHeader(Source& in, std::uint64_t fileSize) {
    std::array<std::uint8_t, kKeptHeaderSize> raw{};
    if (!in.read(raw.data(), 4)) {
        throw EInvalidGraphic(in.reason("the file ends inside its header"));
    }
    InfoHeader header;
    header.size = u32(raw.data());
    const bool core = header.size == kCoreHeaderSize;
    if (!core && header.size < kSmallestInfoHeader) {
        throw EInvalidGraphic(in.reason("no BMP header has the size " + std::to_string(header.size)));
    }
    if (kFileHeaderSize + std::uint64_t{header.size} > fileSize) {
        throw EInvalidGraphic(in.reason("the file ends inside its header"));
    }
    const std::uint32_t kept = std::min(header.size, kKeptHeaderSize);
    if (!in.read(raw.data() + 4, kept - 4)) {
        throw EInvalidGraphic(in.reason("the file ends inside its header"));
    }
    in.skip(header.size - kept);

    if (core) {
        header.width = u16(raw.data() + 4);
        header.height = u16(raw.data() + 6);
        header.planes = u16(raw.data() + 8);
        header.bitCount = u16(raw.data() + 10);
        return header;
    }
    header.width = i32(raw.data() + 4);
    header.height = i32(raw.data() + 8);
    header.planes = u16(raw.data() + 12);
    header.bitCount = u16(raw.data() + 14);
    header.compression = u32(raw.data() + 16);
    header.sizeImage = u32(raw.data() + 20);
    header.clrUsed = u32(raw.data() + 32);
    // Headers of 52 bytes and more hold the red, green and blue masks themselves.
    if (header.size >= kInfoHeaderSize + kMaskBytes) {
        header.greenMask = u32(raw.data() + 44);
    }
    return header;
}

std::uint32_t defaultColorCount(std::uint16_t bitCount) {
    switch (bitCount) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
    }
}

PixelFormat pixelFormatOf(const InfoHeader& header, const Source& in) {
    if (header.compression == kRgb) {
        switch (header.bitCount) {
        case 1: return PixelFormat::pf1bit;
        case 4: return PixelFormat::pf4bit;
        case 8: return PixelFormat::pf8bit;
        case 16: return PixelFormat::pf15bit;
        case 24: return PixelFormat::pf24bit;
        case 32: return PixelFormat::pf32bit;
        default: break;
        }
    } else if (header.compression == kBitFields) {
        if (header.bitCount == 16) {
            return header.greenMask == 0x07E0 ? PixelFormat::pf16bit : PixelFormat::pfCustom;
        }
        if (header.bitCount == 32) {
            return PixelFormat::pfCustom;
        }
    } else if (header.compression == kRle8 || header.compression == kRle4) {
        return PixelFormat::pfDevice;
    }
    throw EInvalidGraphic(in.reason(std::to_string(header.bitCount) + " bits per pixel with compression " +
                                    std::to_string(header.compression) + " is no picture format"));
}

// The rows whose pixel bytes lie wholly within the first `taken` bytes of the store.
std::int64_t completeRows(std::uint64_t taken, std::size_t stride, std::int32_t width, int bitsPerPixel) {
    const std::uint64_t pixelBytes = (static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(bitsPerPixel) + 7) / 8;
    return taken < pixelBytes ? 0 : static_cast<std::int64_t>((taken - pixelBytes) / stride + 1);
}

Bitmap readBitmap(Source& in, std::uint64_t fileSize, const ReadOptions& options) {
    if (fileSize == 0) {
        if (options.checkHeader) {
            options.checkHeader({});
        }
        return Bitmap();
    }
    std::array<std::uint8_t, kFileHeaderSize> fileHeader{};
    if (!in.read(fileHeader.data(), fileHeader.size())) {
        throw EReadError(in.reason("the file ends inside its header"));
    }
    if (fileHeader[0] != 'B' || fileHeader[1] != 'M') {
        throw EInvalidGraphic(in.reason("not a BMP file: it does not begin with \"BM\""));
    }
    const std::uint32_t offBits = u32(fileHeader.data() + 10);

    InfoHeader header = readInfoHeader(in, fileSize);
    const bool core = header.size == kCoreHeaderSize;
    if (header.planes != 1) {
        throw EInvalidGraphic(in.reason("biPlanes is " + std::to_string(header.planes) + ", not 1"));
    }
    // Every size is checked before any pixel memory is taken.
    const bool bottomUp = header.height > 0;
    const std::int64_t rows = std::abs(std::int64_t{header.height});
    if (header.width <= 0 || rows == 0) {
        throw EInvalidGraphic(in.reason("a picture of " + std::to_string(header.width) + " x " +
                                        std::to_string(header.height) + " pixels has none"));
    }
    if (header.width * rows > image::kMaxPixels) {
        throw EInvalidGraphic(in.reason(tooLargeReason(header.width, rows, header.bitCount)));
    }

    std::uint64_t position = kFileHeaderSize + std::uint64_t{header.size};
    if (header.size == kInfoHeaderSize && (header.bitCount == 16 || header.bitCount == 32) &&
        header.compression == kBitFields) {
        std::array<std::uint8_t, kMaskBytes> masks{};
        if (!in.read(masks.data(), masks.size())) {
            throw EReadError(in.reason("the file ends inside its colour masks"));
        }
        header.greenMask = u32(masks.data() + 4);
        position += kMaskBytes;
    }

    // The colour table. A pixel offset that lies between the table's start and
    // the file's end is where the pixels really begin: the table then holds only
    // the entries that end before it, and any gap up to it is passed over.
    const std::uint64_t colorCount = header.clrUsed != 0 ? header.clrUsed : defaultColorCount(header.bitCount);
    const std::uint32_t entrySize = core ? 3 : 4;
    const bool offsetHonoured = offBits >= position && offBits < fileSize;
    const std::uint64_t entriesInFile =
        offsetHonoured ? std::min(colorCount, (offBits - position) / entrySize) : colorCount;
    const std::uint64_t tableEnd = offsetHonoured ? offBits : position + colorCount * entrySize;
    if (tableEnd > fileSize) {
        throw EReadError(in.reason("the file ends inside its colour table"));
    }
    const std::size_t keptEntries = static_cast<std::size_t>(std::min<std::uint64_t>(entriesInFile, kMaxColors));
    std::array<std::uint8_t, kMaxColors * 4> table{};
    if (!in.read(table.data(), keptEntries * entrySize)) {
        throw EReadError(in.reason("the file ends inside its colour table"));
    }
    in.skip(tableEnd - position - keptEntries * entrySize);

    const PixelFormat format = pixelFormatOf(header, in);
    if (options.checkHeader) {
        options.checkHeader({header.width, static_cast<int>(rows), format});
    }
    if (format == PixelFormat::pfDevice) {
        return BitmapBuilder::withoutPixels(format);
    }
    // The pixel count alone does not bound the store: narrow rows are padded
    // to whole words, so a picture one pixel wide takes 4 bytes a row.
    if (Bitmap::strideFor(header.width, header.bitCount) * static_cast<std::uint64_t>(rows) > image::kMaxPixelBytes) {
        throw EInvalidGraphic(in.reason(tooLargeReason(header.width, rows, header.bitCount)));
    }

    Bitmap bitmap = BitmapBuilder::allocate(format, header.bitCount, header.width, static_cast<int>(rows), bottomUp);
    const std::uint64_t storeSize = bitmap.stride() * static_cast<std::uint64_t>(rows);
    const std::uint64_t declared = header.sizeImage != 0 ? header.sizeImage : storeSize;
    const std::uint64_t taken = std::min({declared, storeSize, fileSize - tableEnd});
    in.readSome(BitmapBuilder::store(bitmap), static_cast<std::size_t>(taken));
    if (options.notes != nullptr) {
        *options.notes = {};
        options.notes->missingRows =
            static_cast<int>(rows - completeRows(taken, bitmap.stride(), header.width, header.bitCount));
        // An offset at the end of a file without pixel data says no more than the missing rows do.
        options.notes->offsetPastEnd = offBits >= fileSize && offBits != tableEnd;
        options.notes->offset = offBits;
        options.notes->fileSize = fileSize;
    }

    const std::size_t paletteSize = defaultColorCount(header.bitCount);
    if (paletteSize > 0) {
        std::vector<PaletteEntry> palette(paletteSize);
        for (std::size_t i = 0; i < std::min(paletteSize, keptEntries); ++i) {
            const std::uint8_t* entry = table.data() + i * entrySize;
            palette[i] = {entry[2], entry[1], entry[0], 0};
        }
        BitmapBuilder::setPalette(bitmap, std::move(palette));
    }
    return bitmap;
}

void put16(std::uint8_t*& out, std::uint32_t value) {
    *out++ = static_cast<std::uint8_t>(value);
    *out++ = static_cast<std::uint8_t>(value >> 8);
}

void put32(std::uint8_t*& out, std::uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

// How a row is written: its whole bytes as they are, then a tail of stride -
// wholeBytes bytes holding the last pixels' byte with its fill bits cleared (when
// a row ends inside a byte) and zeros up to the 32-bit boundary. Whatever lies in
// the fill bits of the bitmap's rows is thus written as 0.
struct RowLayout {
    explicit RowLayout(const Bitmap& bitmap)
        : usedBits(static_cast<std::size_t>(bitmap.width()) * static_cast<std::size_t>(bitmap.bitsPerPixel())),
          wholeBytes(usedBits / 8), tailBytes(bitmap.stride() - wholeBytes),
          lastByteMask(static_cast<std::uint8_t>(0xFF00 >> (usedBits % 8))) {}

    // The tail of a row: tailBytes bytes.
    void writeTail(const std::uint8_t* row, std::uint8_t* out) const {
        std::memset(out, 0, tailBytes);
        if (usedBits % 8 != 0) {
            out[0] = row[wholeBytes] & lastByteMask;
        }
    }

    std::size_t usedBits;
    std::size_t wholeBytes;
    std::size_t tailBytes;
    std::uint8_t lastByteMask;
};

// The file header, the info header and the colour table of a 1-, 4- or 8-bit
// bitmap with pixels: everything before the rows.
std::vector<std::uint8_t> headerBytes(const Bitmap& bitmap) {
    const int bits = bitmap.bitsPerPixel();
    if (bits != 1 && bits != 4 && bits != 8) {
        throw EInvalidGraphic();
    }
    const auto width = static_cast<std::uint32_t>(bitmap.width());
    const auto height = static_cast<std::uint32_t>(bitmap.height());
    const std::size_t imageSize = bitmap.stride() * height;
    const std::uint32_t colors = 1U << bits;
    const std::uint32_t offBits = kFileHeaderSize + kInfoHeaderSize + 4 * colors;
    if (offBits + std::uint64_t{imageSize} > UINT32_MAX) {
        throw EInvalidGraphic(std::to_string(width) + " x " + std::to_string(height) +
                              " pixels do not fit the format's 32-bit size fields");
    }

    std::vector<std::uint8_t> bytes(offBits);
    std::uint8_t* out = bytes.data();
    *out++ = 'B';
    *out++ = 'M';
    put32(out, static_cast<std::uint32_t>(offBits + imageSize));
    put32(out, 0);  // bfReserved1, bfReserved2
    put32(out, offBits);

    put32(out, kInfoHeaderSize);
    put32(out, width);
    put32(out, height);
    put16(out, 1);  // biPlanes
    put16(out, static_cast<std::uint32_t>(bits));
    put32(out, kRgb);
    put32(out, static_cast<std::uint32_t>(imageSize));
    put32(out, 0);  // biXPelsPerMeter
    put32(out, 0);  // biYPelsPerMeter
    put32(out, colors);
    put32(out, 0);  // biClrImportant

    const std::vector<PaletteEntry>& palette = bitmap.palette();
    for (std::uint32_t i = 0; i < colors; ++i) {
        const PaletteEntry color = i < palette.size() ? palette[i] : PaletteEntry{};
        *out++ = color.peBlue;
        *out++ = color.peGreen;
        *out++ = color.peRed;
        *out++ = 0;
    }
    return bytes;
}

// Writes the header and then the rows, bottom row first, gathered straight
// from the bitmap's memory: no copy of the picture is made, which for a large
// one saves filling and page-faulting a buffer of its whole size.
void writeBitmap(image::AtomicFile& file, std::span<const std::uint8_t> header, const Bitmap& bitmap) {
    // Rows per write: two pieces each, within the system's limit of 1024.
    constexpr int kBatchRows = 500;
    const RowLayout layout(bitmap);
    const auto batch = static_cast<std::size_t>(std::min(bitmap.height(), kBatchRows));
    std::vector<std::uint8_t> tails(layout.tailBytes * batch);
    std::vector<iovec> pieces;
    pieces.reserve(1 + 2 * batch);
    pieces.push_back({const_cast<std::uint8_t*>(header.data()), header.size()});
    for (int y = bitmap.height() - 1; y >= 0;) {
        for (int k = 0; k < kBatchRows && y >= 0; ++k, --y) {
            const std::uint8_t* row = bitmap.scanLine(y);
            pieces.push_back({const_cast<std::uint8_t*>(row), layout.wholeBytes});
            if (layout.tailBytes > 0) {
                std::uint8_t* tail = tails.data() + static_cast<std::size_t>(k) * layout.tailBytes;
                layout.writeTail(row, tail);
                pieces.push_back({tail, layout.tailBytes});
            }
        }
        file.write(pieces);
        pieces.clear();
    }
}

}  // namespace

std::string tooLargeReason(std::int64_t width, std::int64_t height, int bitsPerPixel) {
    const std::string size = std::to_string(width) + " x " + std::to_string(height);
    if (width * height > image::kMaxPixels) {
        return "too large: " + size + " is " + std::to_string(width * height) + " pixels, more than the limit of " +
               std::to_string(image::kMaxPixels);
    }
    const std::uint64_t bytes = Bitmap::strideFor(static_cast<int>(width), bitsPerPixel) * static_cast<std::uint64_t>(height);
    if (bytes > image::kMaxPixelBytes) {
        return "too large: " + size + " pixels at " + std::to_string(bitsPerPixel) + " bits per pixel take " +
               std::to_string(bytes) + " bytes, more than the limit of " + std::to_string(image::kMaxPixelBytes);
    }
    return {};
}

Bitmap loadFromFile(const std::string& fileName, const ReadOptions& options) {
    // Only a regular file is opened: opening a FIFO would wait for a writer,
    // and a device could be endless. O_NONBLOCK keeps a FIFO put in its place
    // meanwhile from blocking the open; fstat then refuses it.
    struct stat info {};
    if (::stat(fileName.c_str(), &info) != 0) {
        throw EFOpenError(fileName, image::systemReason(errno), errno);
    }
    if (!S_ISREG(info.st_mode)) {
        throw EFOpenError(fileName, "it is " + image::describeKind(info.st_mode));
    }
    FileDescriptor file(::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0 || ::fstat(file.get(), &info) != 0) {
        throw EFOpenError(fileName, image::systemReason(errno), errno);
    }
    if (!S_ISREG(info.st_mode)) {
        throw EFOpenError(fileName, "it is " + image::describeKind(info.st_mode));
    }
    FileSource source(file.get(), fileName);
    return readBitmap(source, static_cast<std::uint64_t>(info.st_size), options);
}

Bitmap decode(std::span<const std::uint8_t> bytes, const ReadOptions& options) {
    MemorySource source(bytes);
    return readBitmap(source, bytes.size(), options);
}

std::vector<std::uint8_t> encode(const Bitmap& bitmap) {
    if (bitmap.empty()) {
        return {};
    }
    std::vector<std::uint8_t> bytes = headerBytes(bitmap);
    const RowLayout layout(bitmap);
    std::size_t out = bytes.size();
    bytes.resize(out + bitmap.stride() * static_cast<std::size_t>(bitmap.height()));
    for (int y = bitmap.height() - 1; y >= 0; --y) {
        const std::uint8_t* row = bitmap.scanLine(y);
        std::memcpy(bytes.data() + out, row, layout.wholeBytes);
        layout.writeTail(row, bytes.data() + out + layout.wholeBytes);
        out += bitmap.stride();
    }
    return bytes;
}

void write(image::AtomicFile& file, const Bitmap& bitmap) {
    if (!bitmap.empty()) {
        writeBitmap(file, headerBytes(bitmap), bitmap);
    }
}

void saveToFile(const Bitmap& bitmap, const std::string& fileName) {
    image::AtomicFile file(fileName);
    write(file, bitmap);
    file.commit();
}

}  // namespace palcut::bmp
