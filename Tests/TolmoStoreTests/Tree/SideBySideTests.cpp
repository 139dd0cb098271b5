#include "TolmoStore/SideBySide.h"

#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <stdexcept>
#include <vector>

using namespace tolmo;

namespace {

// Every step runs once, several at a time but never more than asked.
TEST(SideBySideTest, EveryStepRunsOnceWithSeveralAtATime) {
    constexpr std::size_t count = 64;
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<int> runs(count, 0);
    int running = 0, mostRunning = 0;
    runSideBySide(count, 4, [&](std::size_t i) {
        std::unique_lock lock(mutex);
        ++runs[i];
        mostRunning = std::max(mostRunning, ++running);
        changed.notify_all();
        // The first step waits for a second to start beside it.
        if (i == 0)
            changed.wait_for(lock, std::chrono::seconds(10), [&] { return running > 1; });
        --running;
    });
    EXPECT_EQ(runs, std::vector<int>(count, 1));
    EXPECT_GT(mostRunning, 1);
    EXPECT_LE(mostRunning, 4);
}

// A failure stops the taking of new steps; it reaches the caller once no step is running any more.
TEST(SideBySideTest, TheFirstFailureIsThrownOnceEveryStepHasStopped) {
    constexpr std::size_t count = 10'000;
    std::mutex mutex;
    std::size_t started = 0, finished = 0;
    try {
        runSideBySide(count, 8, [&](std::size_t i) {
            {
                std::lock_guard lock(mutex);
                ++started;
            }
            if (i == 3)
                throw std::runtime_error("step 3");
            std::lock_guard lock(mutex);
            ++finished;
        });
        ADD_FAILURE() << "the failure was not thrown";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "step 3");
    }
    std::lock_guard lock(mutex);
    EXPECT_EQ(finished + 1, started) << "a step still running when the failure came";
    EXPECT_LT(started, count);
}

} // namespace
