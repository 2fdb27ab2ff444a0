#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace palcut::image {

// Frees a block from allocateLargeBlock; it needs the block's size to unmap it.
struct LargeBlockDeleter {
    std::size_t size = 0;
    void operator()(void* block) const noexcept;
};

using LargeBlock = std::unique_ptr<std::uint8_t, LargeBlockDeleter>;

// When the memory of a mapped block is taken from the system.
enum class FirstTouch {
    // All at once, now: for a block about to be written whole. Pages the system
    // has only just zeroed are still in the cache, and writing past the cache
    // into them one fault at a time is slow.
    Now,
    // Page by page as it is used: for a block sized by what a file claims,
    // which may hold far less than that.
    OnUse,
};

// Zero-filled memory of `size` bytes (> 0), aligned for any scalar type; throws
// std::bad_alloc. Blocks of 2 MiB and more are mapped on their own, 2 MiB-aligned
// and advised for transparent huge pages, so that touching them the first time
// takes one page fault per 2 MiB rather than one per 4 KiB.
LargeBlock allocateLargeBlock(std::size_t size, FirstTouch touch = FirstTouch::Now);

}  // namespace palcut::image
