// Passes worked in parts on the threads kept for them: every item once, also
// for callers on several threads at once, and passes one after another.
#include "core/plan/InParts.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace palcut::core {
namespace {

// Each item of [0, count) counted by the part that has it, for passes of
// 1 to 12 parts, some more than there are kept threads.
bool everyItemOnce(std::size_t count)
{
    for (std::size_t parts = 1; parts <= 12; ++parts) {
        std::vector<std::atomic<int>> seen(count);
        std::atomic<bool> inOrder = true;
        inParts(count, parts, [&](std::size_t part, std::size_t begin, std::size_t end) {
            inOrder = inOrder && begin == count * part / parts && end == count * (part + 1) / parts;
            for (std::size_t i = begin; i < end; ++i)
                ++seen[i];
        });
        for (const std::atomic<int>& times : seen)
            if (times != 1)
                return false;
        if (!inOrder)
            return false;
    }
    return true;
}

TEST(InParts, EveryItemIsWorkedOnceInItsPartAlsoForSeveralCallersAtOnce)
{
    for (int pass = 0; pass < 50; ++pass)
        ASSERT_TRUE(everyItemOnce(1000));
    std::vector<std::thread> callers;
    std::atomic<int> failed = 0;
    for (int c = 0; c < 4; ++c)
        callers.emplace_back([&] {
            for (int pass = 0; pass < 50; ++pass)
                failed += everyItemOnce(777) ? 0 : 1;
        });
    for (std::thread& caller : callers)
        caller.join();
    EXPECT_EQ(failed, 0);
}

}  // namespace
}  // namespace palcut::core
