#pragma once

#include <cstddef>

namespace palcut::core {

// Whether a region of `pixels` pixels made now would be given the memory of a
// region released before (mapped but likely out of the cache) rather than memory
// new from the system (which arrives zeroed, its last pages still in the cache).
// Writers bypass the cache only in the first case.
bool regionReusesMemory(std::size_t pixels);

}  // namespace palcut::core
