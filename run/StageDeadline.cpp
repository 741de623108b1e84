#include "run/StageDeadline.hpp"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "run/RunClock.hpp"

std::atomic<bool> stageDeadlinePassed{false};

namespace {

// The watchdog's state, guarded by `lock`. `generation` counts the arming
// and disarming calls, so that a wake-up for a replaced deadline raises
// nothing.
struct Watchdog {
    std::mutex lock;
    std::condition_variable changed;
    bool armed = false;
    int64_t deadlineNanoseconds = 0;  // of the real-time clock
    uint64_t generation = 0;
    bool started = false;
};

Watchdog& watchdog() {
    // Never destroyed: the process ends by immediate termination while the
    // thread may still wait.
    static Watchdog* instance = new Watchdog;
    return *instance;
}

void watch() {
    Watchdog& w = watchdog();
    std::unique_lock<std::mutex> guard(w.lock);
    for (;;) {
        if (!w.armed) {
            w.changed.wait(guard);
            continue;
        }
        const uint64_t generation = w.generation;
        // The run clock is the real-time clock, which system_clock reads.
        const std::chrono::system_clock::time_point deadline{
            std::chrono::duration_cast<std::chrono::system_clock::duration>(
                std::chrono::nanoseconds(w.deadlineNanoseconds))};
        w.changed.wait_until(guard, deadline);
        if (w.armed && w.generation == generation && realTimeNanoseconds() >= w.deadlineNanoseconds) {
            stageDeadlinePassed.store(true, std::memory_order_relaxed);
            w.armed = false;
        }
    }
}

}  // namespace

static_assert(decltype(stageDeadlinePassed)::is_always_lock_free, "the flag is read in inner loops");

void armStageDeadline(int64_t milliseconds) {
    Watchdog& w = watchdog();
    const int64_t deadline = runStartTime.load(std::memory_order_relaxed) + milliseconds * 1000000;
    std::lock_guard<std::mutex> guard(w.lock);
    ++w.generation;
    if (realTimeNanoseconds() >= deadline) {
        w.armed = false;
        stageDeadlinePassed.store(true, std::memory_order_relaxed);
        return;
    }
    stageDeadlinePassed.store(false, std::memory_order_relaxed);
    w.armed = true;
    w.deadlineNanoseconds = deadline;
    if (!w.started) {
        w.started = true;
        std::thread(watch).detach();
    }
    w.changed.notify_all();
}

void disarmStageDeadline() {
    Watchdog& w = watchdog();
    std::lock_guard<std::mutex> guard(w.lock);
    ++w.generation;
    w.armed = false;
    stageDeadlinePassed.store(false, std::memory_order_relaxed);
    w.changed.notify_all();
}
