/*
 * Measures a run as the real-time clock minus `runStartTime`, which the first time stamp or
 * restartRunClock moves to now.
 */
#include "run/RunClock.hpp"

#include <ctime>
#include <mutex>

namespace {

int64_t readClock() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

std::atomic<bool> startReset{false};
std::mutex stampLock;

}  // namespace

std::atomic<int64_t> runStartTime{readClock()};
int32_t globalTimeLimit = 2147483647;

int64_t realTimeNanoseconds() { return readClock(); }

int64_t elapsedMilliseconds() {
    return (readClock() - runStartTime.load(std::memory_order_relaxed)) / 1000000;
}

int64_t elapsedWholeSeconds() { return elapsedMilliseconds() / 1000; }

void restartRunClock() {
    // Marks the start as taken, so the next time stamp keeps it.
    startReset.store(true);
    runStartTime.store(readClock());
}

std::string elapsedTimeStamp() {
    // The exchange shows false to one caller at most, so threads logging their first lines
    // together move the start once.
    if (!startReset.exchange(true)) runStartTime.store(readClock());
    const time_t seconds = static_cast<time_t>(elapsedMilliseconds() / 1000);
    char text[32];
    {
        std::lock_guard<std::mutex> guard(stampLock);
        tm calendar{};
        gmtime_r(&seconds, &calendar);
        // Whole days drop out: 90,061 seconds print as 01:01:01.
        strftime(text, sizeof text, "%H:%M:%S", &calendar);
    }
    return text;
}
