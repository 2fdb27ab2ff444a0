#pragma once

#include <chrono>

namespace palcut::core {

using PlanClock = std::chrono::steady_clock;

// How long one of packing's searches may go on: a count of its steps
// (moves, nodes), so that its answer is the same on any machine, and the
// deadline of the whole plan besides, which alone depends on the clock.
struct WorkLimits {
    long long steps = 0;
    PlanClock::time_point deadline = PlanClock::time_point::max();

    // Whether the search stops before its step number `step` (counted from
    // 0); the clock is read once every `perClockRead` steps.
    bool reached(long long step, long long perClockRead) const
    {
        return step >= steps || (step % perClockRead == 0 && PlanClock::now() >= deadline);
    }
};

}  // namespace palcut::core
