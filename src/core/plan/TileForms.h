#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace palcut::core {

// The distinct tiles (or other pieces of one size) of a share of a grid,
// byte for byte, numbered in order of first appearance. A grid of a game's
// tiles repeats a few hundred patterns over and over, so what is found for
// one tile of a form holds for every tile of it: looking a tile up here (one
// hash of its bytes and, on a match, one comparison) replaces working it out
// again.
class TileForms {
public:
    explicit TileForms(std::size_t tileBytes);

    struct Found {
        std::uint32_t form = 0;
        bool added = false;  // the tile was new and is now a form of its own
    };

    // `bytes` holds tileBytes bytes.
    Found find(const std::uint8_t* bytes);

    std::size_t count() const { return count_; }
    const std::uint8_t* bytesOf(std::uint32_t form) const { return stored_.data() + form * size_; }
    // The forms' bytes, one after another, handed over.
    std::vector<std::uint8_t> takeBytes() { return std::move(stored_); }

private:
    std::uint64_t hashOf(const std::uint8_t* bytes) const;
    bool same(const std::uint8_t* a, const std::uint8_t* b) const;
    void grow();

    std::size_t size_;
    std::size_t count_ = 0;
    std::vector<std::uint8_t> stored_;
    // Open addressing, at most half full: each slot the form's hash and its
    // number plus one (0 for an empty slot).
    struct Slot {
        std::uint64_t hash = 0;
        std::uint32_t formPlusOne = 0;
    };
    std::vector<Slot> slots_;
};

}  // namespace palcut::core
