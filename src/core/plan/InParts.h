#pragma once

#include <algorithm>
#include <cstddef>
#include <thread>

namespace palcut::core {

// The most threads a conversion's passes over its tiles take, and the
// fewest tiles worth a thread.
inline constexpr unsigned MaxTileThreads = 8;
inline constexpr std::size_t TilesPerPart = 8192;

// How many parts `count` items are worked in: one for each `perPart` items,
// as many as there are cores, up to MaxTileThreads.
inline std::size_t partsFor(std::size_t count, std::size_t perPart)
{
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    return std::clamp<std::size_t>(count / perPart, 1, std::min<std::size_t>(cores, MaxTileThreads));
}

// run(context, part) for parts [0, parts): the first on the caller's
// thread, the others on threads kept for the process, so that the many
// short passes of a conversion do not each start and end threads of their
// own. Where those are busy (another thread's parts) or cannot be had,
// threads of the call's own do the parts, or the caller's thread does.
void runParts(std::size_t parts, void (*run)(void* context, std::size_t part), void* context);

// work(part, begin, end) for `parts` shares of [0, count) in order, each on
// a thread of its own but the first, which the caller's thread does
// (runParts). `work` must not throw: a part notes its failure for the
// caller to look at.
template <typename Work>
void inParts(std::size_t count, std::size_t parts, Work&& work)
{
    struct Context {
        Work& work;
        std::size_t count;
        std::size_t parts;
    } context{work, count, parts};
    runParts(
        parts,
        [](void* data, std::size_t part) {
            Context& c = *static_cast<Context*>(data);
            c.work(part, c.count * part / c.parts, c.count * (part + 1) / c.parts);
        },
        &context);
}

}  // namespace palcut::core
