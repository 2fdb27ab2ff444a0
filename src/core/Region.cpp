#include "ColorAnalysis.h"
#include "RegionMemory.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <utility>

namespace palcut::core {

namespace {

// A region is made afresh at every key press, and fresh memory of a large region
// costs the system more (page faults, zeroing) than filling it. The pixel block
// released last is kept and handed to the next region of a similar size, so a
// frame moved or resized step by step keeps working in the same memory.
class SpareBlock {
public:
    // Blocks this small come from the heap's own free lists anyway.
    static constexpr std::size_t MinPixels = std::size_t(1) << 18;

    bool fits(std::size_t pixels)
    {
        std::lock_guard lock(mutex_);
        return fitsLocked(pixels);
    }

    std::uint32_t* take(std::size_t pixels, std::size_t& capacity)
    {
        std::lock_guard lock(mutex_);
        if (!fitsLocked(pixels))
            return nullptr;
        capacity = capacity_;
        return std::exchange(block_, nullptr);
    }

    void give(std::uint32_t* block, std::size_t capacity)
    {
        std::uint32_t* older = nullptr;
        {
            std::lock_guard lock(mutex_);
            older = std::exchange(block_, block);
            capacity_ = capacity;
        }
        delete[] older;
    }

private:
    // Not much larger than needed: a small region would keep a large block busy.
    bool fitsLocked(std::size_t pixels) const
    {
        return pixels >= MinPixels && block_ != nullptr && capacity_ >= pixels &&
               capacity_ / 2 <= pixels;
    }

    std::mutex mutex_;
    std::uint32_t* block_ = nullptr;
    std::size_t capacity_ = 0;
};

// Never destroyed, so regions released during static destruction still find it.
SpareBlock& spareBlock()
{
    static SpareBlock* spare = new SpareBlock;
    return *spare;
}

struct Recycle {
    std::size_t capacity;
    void operator()(std::uint32_t* block) const { spareBlock().give(block, capacity); }
};

}  // namespace

bool regionReusesMemory(std::size_t pixels)
{
    return spareBlock().fits(pixels);
}

Region::Region(int width, int height)
{
    if (width < 0 || height < 0)
        throw std::invalid_argument("region width and height must not be negative");
    width_ = width;
    height_ = height;
    if (empty())
        return;
    const std::size_t pixels = std::size_t(width) * std::size_t(height);
    if (pixels < SpareBlock::MinPixels) {
        pixels_.reset(new std::uint32_t[pixels]);
        return;
    }
    std::size_t capacity = 0;
    std::uint32_t* block = spareBlock().take(pixels, capacity);
    if (block == nullptr) {
        // Room for a frame grown a little with the keys.
        capacity = pixels + pixels / 8;
        block = new std::uint32_t[capacity];
    }
    pixels_ = std::shared_ptr<std::uint32_t[]>(block, Recycle{capacity});
}

}  // namespace palcut::core
