#include "LargeBlock.h"

#include <cstdint>
#include <cstdlib>
#include <new>
#include <sys/mman.h>
#include <unistd.h>

namespace palcut::image {

namespace {

// Blocks of at least this many bytes get their own mapping, aligned to it.
constexpr std::size_t kHugePageSize = std::size_t{2} << 20;

// Zero-filled (fresh anonymous memory is), or nullptr.
std::uint8_t* mapHugeAligned(std::size_t size, FirstTouch touch)
{
    const std::size_t mapped = size + kHugePageSize;
    void* raw = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) {
        return nullptr;
    }
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + kHugePageSize - 1) & ~(kHugePageSize - 1);
    const std::size_t head = aligned - start;
    const std::size_t pageSize = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    const std::size_t kept = (size + pageSize - 1) / pageSize * pageSize;
    if (head > 0) {
        ::munmap(raw, head);
    }
    if (mapped - head > kept) {
        ::munmap(reinterpret_cast<void*>(aligned + kept), mapped - head - kept);
    }
    // Only advice: without huge pages the block works the same, just slower.
    ::madvise(reinterpret_cast<void*>(aligned), kept, MADV_HUGEPAGE);
    if (touch == FirstTouch::Now) {
        ::madvise(reinterpret_cast<void*>(aligned), kept, MADV_POPULATE_WRITE);
    }
    return reinterpret_cast<std::uint8_t*>(aligned);
}

}  // namespace

void LargeBlockDeleter::operator()(void* block) const noexcept
{
    if (size >= kHugePageSize) {
        ::munmap(block, size);
    } else {
        std::free(block);
    }
}

LargeBlock allocateLargeBlock(std::size_t size, FirstTouch touch)
{
    auto* block =
        size >= kHugePageSize ? mapHugeAligned(size, touch) : static_cast<std::uint8_t*>(std::calloc(size, 1));
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    return LargeBlock(block, LargeBlockDeleter{size});
}

}  // namespace palcut::image
