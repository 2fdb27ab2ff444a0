#include "ColorAnalysis.h"

#include "image/LargeBlock.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <utility>

namespace palcut::core {

namespace {

// A region is made afresh at every key press, and memory new to the process
// must first be zeroed by the system, which costs about as much as filling it.
// The large block released last is kept and handed to the next region of a
// similar size, so a frame moved or resized step by step keeps working in the
// same memory.
class SpareBlock {
public:
    // Blocks this small are cheap to get anyway.
    static constexpr std::size_t MinBytes = std::size_t(1) << 20;

    // The spare block if it holds `bytes` and is not much larger (a small
    // region would keep a large block busy); otherwise none.
    image::LargeBlock take(std::size_t bytes)
    {
        std::lock_guard lock(mutex_);
        const std::size_t capacity = block_ ? block_.get_deleter().size : 0;
        if (capacity < bytes || capacity / 2 > bytes)
            return {};
        return std::move(block_);
    }

    void give(image::LargeBlock block)
    {
        image::LargeBlock older;
        std::lock_guard lock(mutex_);
        older = std::exchange(block_, std::move(block));
    }

private:
    std::mutex mutex_;
    image::LargeBlock block_;
};

// Never destroyed, so regions released during static destruction still find it.
SpareBlock& spareBlock()
{
    static SpareBlock* spare = new SpareBlock;
    return *spare;
}

struct Recycle {
    std::size_t capacity;
    void operator()(std::uint32_t* pixels) const
    {
        spareBlock().give(
            image::LargeBlock(reinterpret_cast<std::uint8_t*>(pixels), image::LargeBlockDeleter{capacity}));
    }
};

}  // namespace

Region::Region(int width, int height)
{
    if (width < 0 || height < 0)
        throw std::invalid_argument("region width and height must not be negative");
    width_ = width;
    height_ = height;
    if (empty())
        return;
    const std::size_t bytes = std::size_t(width) * std::size_t(height) * sizeof(std::uint32_t);
    if (bytes < SpareBlock::MinBytes) {
        image::LargeBlock block = image::allocateLargeBlock(bytes);
        const image::LargeBlockDeleter deleter = block.get_deleter();
        // Released first: should the shared pointer fail, it frees the block itself.
        pixels_ = std::shared_ptr<std::uint32_t[]>(reinterpret_cast<std::uint32_t*>(block.release()), deleter);
        return;
    }
    image::LargeBlock block = spareBlock().take(bytes);
    if (!block)
        block = image::allocateLargeBlock(bytes + bytes / 8);  // room for a frame grown a little with the keys
    const std::size_t capacity = block.get_deleter().size;
    // Released first, as above: should the shared pointer fail, it recycles the block.
    pixels_ = std::shared_ptr<std::uint32_t[]>(reinterpret_cast<std::uint32_t*>(block.release()), Recycle{capacity});
}

}  // namespace palcut::core
