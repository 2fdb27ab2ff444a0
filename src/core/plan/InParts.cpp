#include "core/plan/InParts.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <system_error>
#include <vector>

namespace palcut::core {

namespace {

using Run = void (*)(void*, std::size_t);

// Threads for the parts past the first, made as they are first needed and
// ended with the process. One caller at a time hands them parts.
class PartThreads {
public:
    ~PartThreads()
    {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        for (std::thread& thread : threads_)
            thread.join();
    }

    // False, having run nothing, where another caller has them.
    bool take(std::size_t parts, Run run, void* context)
    {
        const std::unique_lock turn(turn_, std::try_to_lock);
        if (!turn.owns_lock())
            return false;
        const std::size_t helped = std::min(parts - 1, ready(parts - 1));
        {
            const std::lock_guard lock(mutex_);
            run_ = run;
            context_ = context;
            helped_ = helped;
            pending_ = helped;
            ++generation_;
        }
        wake_.notify_all();
        run(context, 0);
        // Parts no thread could be had for, here.
        for (std::size_t part = helped + 1; part < parts; ++part)
            run(context, part);
        std::unique_lock lock(mutex_);
        done_.wait(lock, [&] { return pending_ == 0; });
        return true;
    }

private:
    // Threads made up to `wanted`, as many as can be had: their count. A
    // thread made now waits for the parts handed out after it.
    std::size_t ready(std::size_t wanted)
    {
        while (threads_.size() < wanted) {
            try {
                threads_.emplace_back([this, part = threads_.size() + 1, seen = generation_] { serve(part, seen); });
            } catch (const std::system_error&) {
                break;
            }
        }
        return threads_.size();
    }

    void serve(std::size_t part, std::uint64_t seen)
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
            if (stopping_)
                return;
            seen = generation_;
            if (part > helped_)
                continue;
            const Run job = run_;
            void* const context = context_;
            lock.unlock();
            job(context, part);
            lock.lock();
            if (--pending_ == 0)
                done_.notify_one();
        }
    }

    std::mutex turn_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::vector<std::thread> threads_;
    Run run_ = nullptr;
    void* context_ = nullptr;
    std::size_t helped_ = 0;  // the parts past the first that threads take
    std::size_t pending_ = 0;
    std::uint64_t generation_ = 0;
    bool stopping_ = false;
};

// Threads of the call's own, where the kept ones are busy.
void runOnOwnThreads(std::size_t parts, Run run, void* context)
{
    std::vector<std::thread> helpers;
    helpers.reserve(parts);
    for (std::size_t part = 1; part < parts; ++part) {
        try {
            helpers.emplace_back([=] { run(context, part); });
        } catch (const std::system_error&) {
            run(context, part);
        }
    }
    run(context, 0);
    for (std::thread& helper : helpers)
        helper.join();
}

}  // namespace

void runParts(std::size_t parts, Run run, void* context)
{
    if (parts <= 1) {
        if (parts == 1)
            run(context, 0);
        return;
    }
    static PartThreads threads;
    if (!threads.take(parts, run, context))
        runOnOwnThreads(parts, run, context);
}

}  // namespace palcut::core
