#include "core/targets/HugePages.h"

#include "core/plan/InParts.h"

#include <cstdint>
#include <sys/mman.h>

namespace palcut::core {

namespace {

constexpr std::uintptr_t HugePage = std::uintptr_t{2} << 20;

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
    const Pages pages = hugePagesIn(data, bytes);
    if (pages.last <= pages.first)
        return;
    const std::size_t count = (pages.last - pages.first) / HugePage;
    inParts(count, partsFor(count, 1), [&](std::size_t, std::size_t begin, std::size_t end) {
        ::madvise(reinterpret_cast<void*>(pages.first + begin * HugePage), (end - begin) * HugePage,
                  MADV_POPULATE_WRITE);
    });
}

}  // namespace palcut::core
