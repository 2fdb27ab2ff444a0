#pragma once

#include "image/ReadOptions.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace palcut::png {

// Follows the chunks of a PNG file through the bytes libspng reads, in the
// order it reads them, for what libspng passes over without a word: a chunk
// name that is not four ASCII letters, which is refused, and transparency
// chunks (tRNS) of a palette picture that are dropped.
class ChunkWatch {
public:
    // Sees the next bytes of the file. False once a chunk's name is not four
    // ASCII letters; fault() then says which.
    bool see(const std::uint8_t* bytes, std::size_t length);

    const std::string& fault() const { return fault_; }

    // What became of the transparency chunks seen so far, judged as libspng
    // judges a palette picture's: one is kept when it comes after the
    // palette and before the image data and lists at most as many entries as
    // the palette has; any other, or one after a kept one, is dropped. An
    // empty one loses nothing and is not counted.
    image::IgnoredTransparency ignoredTransparency() const { return ignored_; }
    int ignoredTransparencyEntries() const { return ignoredEntries_; }
    bool transparencyKept() const { return kept_; }

private:
    void onChunk(std::uint32_t length, const std::array<std::uint8_t, 4>& name);
    void onTransparency(std::uint32_t length);

    std::uint64_t at_ = 0;  // bytes seen
    std::uint64_t nextHeader_ = 8;  // where the next chunk's length and name begin: after the signature
    std::array<std::uint8_t, 8> header_{};
    std::size_t headerFill_ = 0;
    std::string fault_;

    bool paletteSeen_ = false;
    std::uint32_t paletteEntries_ = 0;
    bool imageDataSeen_ = false;
    bool kept_ = false;
    image::IgnoredTransparency ignored_ = image::IgnoredTransparency::None;
    int ignoredEntries_ = 0;
};

}  // namespace palcut::png
