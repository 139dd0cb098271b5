/*
 * Tests two clocks that coroutines sleep on: one that moves only when told to, and one that
 * follows real time. Sleepers run as tasks, and the test yields a few turns after starting them so
 * that they are registered before the clock moves or a cancel arrives. With the manual clock the
 * exact order and time of waking can be compared; with the real one only bounds are checked.
 */
#include "RuntimeTesting.h"
#include "TolmoPlatform/Cancellation.h"
#include "TolmoPlatform/ManualClock.h"
#include "TolmoPlatform/RunBlocking.h"
#include "TolmoPlatform/SystemClock.h"
#include "TolmoPlatform/Task.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tolmo {
namespace {

using boost::asio::awaitable;
using namespace std::chrono_literals;
using testing::yieldTimes;

// Returns false when the task ends normally, and lets any other exception pass, so an unrelated
// failure is not taken for a cancellation.
awaitable<bool> endsWithCancellation(Task<void> task) {
    try {
        co_await task.value();
    } catch (const CancellationError&) {
        co_return true;
    }
    co_return false;
}

TEST(ManualClock, AdvancingWakesTheDueSleepersInDeadlineOrder) {
    runBlocking([]() -> awaitable<void> {
        auto executor = co_await boost::asio::this_coro::executor;
        ManualClock clock;
        auto start = clock.now();
        std::vector<std::string> woken;
        std::vector<Task<void>> sleepers;
        // Started out of deadline order and with two equal deadlines, so neither the starting
        // order alone nor the deadline alone gives the expected list.
        for (auto [name, duration] : std::vector<std::pair<std::string, Clock::Duration>>{
                 {"ten", 10min}, {"one", 1min}, {"five", 5min}, {"five again", 5min}}) {
            // Name and duration are captured by value, because the loop's variables are gone by
            // the time the sleeper wakes.
            sleepers.push_back(Task<void>::start(executor, [&, name, duration]() -> awaitable<void> {
                co_await clock.sleep(duration);
                // Dividing two durations gives a whole number and drops the rest: 5 min 59 s
                // divided by 1 min is 5.
                woken.push_back(name + " at " + std::to_string((clock.now() - start) / 1min));
            }));
            // Each sleeper registers before the next one starts, which fixes the order of the two
            // with equal deadlines.
            co_await yieldTimes(2);
        }
        EXPECT_EQ(clock.sleeperCount(), 4u);

        // One second short of the earliest deadline, so nobody may wake yet.
        clock.advance(59s);
        co_await yieldTimes(3);
        EXPECT_TRUE(woken.empty());

        clock.advance(5min); // passes "one" and both "five"s, not "ten"
        co_await yieldTimes(3);
        // Even "one" reads 5, not 1: the clock makes the whole step before any sleeper resumes, so
        // all see the time after it.
        EXPECT_EQ(woken, (std::vector<std::string>{"one at 5", "five at 5", "five again at 5"}));
        EXPECT_EQ(clock.sleeperCount(), 1u);

        clock.advance(1h);
        // The first task started is "ten". It wakes at 65 min 59 s in total, which is written as
        // 65.
        co_await sleepers[0].value();
        EXPECT_EQ(woken.back(), "ten at 65");
        EXPECT_EQ(clock.now() - start, 1h + 5min + 59s);
    });
}

TEST(ManualClock, ZeroSleepReturnsWithoutAdvancing) {
    runBlocking([]() -> awaitable<void> {
        ManualClock clock;
        auto before = clock.now();
        co_await clock.sleep(0s);
        // A negative duration counts as already over, just like zero. Had either sleep waited,
        // nothing here would ever wake it.
        co_await clock.sleep(-1s);
        EXPECT_EQ(clock.now(), before);
        EXPECT_EQ(clock.sleeperCount(), 0u);
    });
}

TEST(ManualClock, ACancelledSleepEndsAtOnceWithoutTheClockMoving) {
    runBlocking([]() -> awaitable<void> {
        ManualClock clock;
        auto sleeper = Task<void>::start(co_await boost::asio::this_coro::executor,
                                         [&]() -> awaitable<void> { co_await clock.sleep(1h); });
        co_await yieldTimes(2);
        sleeper.cancel();
        EXPECT_TRUE(co_await endsWithCancellation(sleeper));
        // Cancelling also takes the sleeper off the clock's list, so the later advance finds
        // nobody to wake.
        EXPECT_EQ(clock.sleeperCount(), 0u);
        clock.advance(2h); // the woken-by-cancel sleeper is not resumed twice
        co_await yieldTimes(2);
    });
}

TEST(SystemClock, ACancelledSleepEndsAtOnce) {
    runBlocking([]() -> awaitable<void> {
        SystemClock clock;
        auto before = std::chrono::steady_clock::now();
        auto sleeper = Task<void>::start(co_await boost::asio::this_coro::executor,
                                         [&]() -> awaitable<void> { co_await clock.sleep(1h); });
        co_await yieldTimes(2);
        sleeper.cancel();
        EXPECT_TRUE(co_await endsWithCancellation(sleeper));
        // Five seconds leaves ample room for a slow machine, yet is far below the hour the sleep
        // would otherwise take.
        EXPECT_LT(std::chrono::steady_clock::now() - before, 5s);
    });
}

TEST(SystemClock, SleepsAtLeastTheDuration) {
    runBlocking([]() -> awaitable<void> {
        SystemClock clock;
        auto before = clock.now();
        co_await clock.sleep(20ms);
        // Only the lower bound is checked, as a busy system may wake the sleeper later but the
        // clock must not wake it early.
        EXPECT_GE(clock.now() - before, 20ms);
    });
}

} // namespace
} // namespace tolmo
