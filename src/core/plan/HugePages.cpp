#include "core/plan/HugePages.h"

#include "core/plan/InParts.h"

#include <cstdint>
#include <sys/mman.h>

namespace palcut::core {

namespace {

constexpr std::uintptr_t HugePage = std::uintptr_t{2} << 20;
constexpr std::uintptr_t SmallPage = 4096;
// Pages below this many a part are taken on one thread.
constexpr std::size_t PagesPerPart = 64;

struct Pages {
    std::uintptr_t first = 0;
    std::uintptr_t last = 0;
};

// The whole huge pages inside the block.
Pages hugePagesIn(void* data, std::size_t bytes)
{
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    return {(start + HugePage - 1) & ~(HugePage - 1), (start + bytes) & ~(HugePage - 1)};
}

}  // namespace

void adviseHugePages(void* data, std::size_t bytes)
{
    const Pages pages = hugePagesIn(data, bytes);
    if (pages.last > pages.first)
        ::madvise(reinterpret_cast<void*>(pages.first), pages.last - pages.first, MADV_HUGEPAGE);
}

void takePagesNow(void* data, std::size_t bytes)
{
    adviseHugePages(data, bytes);
    // The whole pages of the block, huge or not, in parts of at least a few
    // hundred KiB.
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (start + SmallPage - 1) & ~(SmallPage - 1);
    const std::uintptr_t last = (start + bytes) & ~(SmallPage - 1);
    if (last <= first)
        return;
    const std::size_t count = (last - first) / SmallPage;
    inParts(count, partsFor(count, PagesPerPart), [&](std::size_t, std::size_t begin, std::size_t end) {
        ::madvise(reinterpret_cast<void*>(first + begin * SmallPage), (end - begin) * SmallPage, MADV_POPULATE_WRITE);
    });
}

}  // namespace palcut::core
