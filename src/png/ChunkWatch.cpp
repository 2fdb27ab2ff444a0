/*
 * Finds the chunk headers in a PNG byte stream that arrives in pieces of any size, and judges each
 * chunk by its length and name alone. see() skips chunk data by counting, gathers the eight header
 * bytes and passes them to onChunk, which records a fault or updates what is known of the palette,
 * image data and transparency. The bytes must come in file order without gaps, as positions are
 * only counted.
 */
#include "ChunkWatch.h"

#include <algorithm>
#include <cstring>

namespace palcut::png {

namespace {

bool isAsciiLetter(std::uint8_t c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The name as it can be shown: printable ASCII as it is, any other byte as \xNN.
std::string shown(const std::array<std::uint8_t, 4>& name)
{
    std::string text;
    for (const std::uint8_t c : name) {
        // Quotes and backslashes are escaped too, so the name stays unambiguous inside the quotes
        // of the fault text. The bytes I, D, 0, T are shown as ID\x00T.
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
            text += static_cast<char>(c);
        } else {
            static constexpr char kHex[] = "0123456789ABCDEF";
            text += {'\\', 'x', kHex[c >> 4], kHex[c & 15]};
        }
    }
    return text;
}

std::uint32_t bigEndian(const std::uint8_t* p)
{
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

}  // namespace

bool ChunkWatch::see(const std::uint8_t* bytes, std::size_t length)
{
    while (length > 0 && fault_.empty()) {
        // While a header is being gathered, at_ is already at or past nextHeader_, so a header
        // split between two calls carries on below.
        if (at_ < nextHeader_) {
            const std::size_t skipped = static_cast<std::size_t>(std::min<std::uint64_t>(length, nextHeader_ - at_));
            at_ += skipped;
            bytes += skipped;
            length -= skipped;
            continue;
        }
        const std::size_t taken = std::min(length, header_.size() - headerFill_);
        std::memcpy(header_.data() + headerFill_, bytes, taken);
        headerFill_ += taken;
        at_ += taken;
        bytes += taken;
        length -= taken;
        if (headerFill_ == header_.size()) {
            headerFill_ = 0;
            // With the first header at 8 and a data length of 13, at_ is now 16 and the next
            // header begins at 16 + 13 + 4 = 33.
            const std::uint32_t chunkLength = bigEndian(header_.data());
            // The chunk's data and its checksum come before the next header.
            nextHeader_ = at_ + chunkLength + 4;
            onChunk(chunkLength, {header_[4], header_[5], header_[6], header_[7]});
        }
    }
    // Once a fault is set the loop no longer runs, so later calls return false as well.
    return fault_.empty();
}

void ChunkWatch::onChunk(std::uint32_t length, const std::array<std::uint8_t, 4>& name)
{
    if (!std::all_of(name.begin(), name.end(), isAsciiLetter)) {
        fault_ = "the chunk name \"" + shown(name) + "\" is not four ASCII letters";
        return;
    }
    const auto is = [&name](const char* type) { return std::memcmp(name.data(), type, 4) == 0; };
    if (is("PLTE") && !paletteSeen_) {
        paletteSeen_ = true;
        // Three bytes make an entry: a length of 48 gives 16.
        paletteEntries_ = length / 3;
    } else if (is("IDAT")) {
        imageDataSeen_ = true;
    } else if (is("tRNS") && length > 0) {
        onTransparency(length);
    }
}

void ChunkWatch::onTransparency(std::uint32_t length)
{
    using image::IgnoredTransparency;
    IgnoredTransparency why = IgnoredTransparency::None;
    // The first matching case gives the reason, so a repeated chunk after the image data counts as
    // AfterImageData.
    if (imageDataSeen_) {
        why = IgnoredTransparency::AfterImageData;
    } else if (kept_) {
        why = IgnoredTransparency::Repeated;
    } else if (!paletteSeen_) {
        why = IgnoredTransparency::BeforePalette;
    } else if (length > paletteEntries_) {
        why = IgnoredTransparency::LongerThanPalette;
    }
    if (why == IgnoredTransparency::None) {
        kept_ = true;
    } else if (ignored_ == IgnoredTransparency::None) {
        // Only the first dropped chunk is reported; later ones leave its reason and count alone.
        ignored_ = why;
        // The cap keeps a 32-bit length within the range of int.
        ignoredEntries_ = static_cast<int>(std::min<std::uint32_t>(length, 1U << 30));
    }
}

}  // namespace palcut::png
