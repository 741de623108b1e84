// The stage deadline: the watchdog raises the flag once the armed deadline
// has passed, arming and disarming lower it, a deadline in the past raises
// it at once, and re-arming replaces the deadline.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "run/RunClock.hpp"
#include "run/StageDeadline.hpp"

namespace {

// Waits up to a minute for the flag (the watchdog needs a moment; no
// bound on its speed is asserted).
bool flagRisesWithin() {
    for (int i = 0; i < 6000; ++i) {
        if (stageDeadlineReached()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

struct DisarmAtEnd {
    ~DisarmAtEnd() { disarmStageDeadline(); }
};

TEST(StageDeadline, TheWatchdogRaisesTheFlagAtTheDeadline) {
    DisarmAtEnd guard;
    armStageDeadline(elapsedMilliseconds() + 3600 * 1000);
    EXPECT_FALSE(stageDeadlineReached());
    // Re-arming replaces the far deadline by a near one.
    armStageDeadline(elapsedMilliseconds() + 50);
    EXPECT_TRUE(flagRisesWithin());
    disarmStageDeadline();
    EXPECT_FALSE(stageDeadlineReached());
}

TEST(StageDeadline, APassedDeadlineRaisesTheFlagAtOnceAndArmingLowersIt) {
    DisarmAtEnd guard;
    armStageDeadline(elapsedMilliseconds() - 1);
    EXPECT_TRUE(stageDeadlineReached());
    armStageDeadline(elapsedMilliseconds() + 3600 * 1000);
    EXPECT_FALSE(stageDeadlineReached());
    // A replaced deadline raises nothing when its time comes.
    armStageDeadline(elapsedMilliseconds() + 30);
    armStageDeadline(elapsedMilliseconds() + 3600 * 1000);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(stageDeadlineReached());
}

}  // namespace
