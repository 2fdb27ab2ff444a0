#pragma once

#include <cstddef>

namespace palcut::core {

// Advises the system to back the whole 2 MiB pages inside [data, data +
// bytes) with huge pages, as they are first touched: a block of tens of MiB
// then takes a few page faults instead of thousands. Only advice; memory
// that is not advised, or not granted, works the same, more slowly.
void adviseHugePages(void* data, std::size_t bytes);

// Advises huge pages as above and has the system give the block's pages now,
// in parts on several threads, where one thread writing it would take each
// page and wait for it to be cleared in turn (the most of filling a fresh
// block of tens of MiB). For memory about to be written whole; its bytes are
// left as they are. Only advice too.
void takePagesNow(void* data, std::size_t bytes);

}  // namespace palcut::core
