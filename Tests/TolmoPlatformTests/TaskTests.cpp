/*
 * Exercises tasks whose result several callers share, the promises they wait on, and a group that
 * tracks running tasks. Work is held at a known point by an unsettled promise or a manual clock,
 * and a few yields let spawned coroutines reach their waits before the test resolves, advances or
 * cancels. The outcome helper turns a value, a cancellation or a failure into text, so that the
 * different endings can be compared in one way.
 */
#include "RuntimeTesting.h"
#include "TolmoPlatform/Cancellation.h"
#include "TolmoPlatform/ManualClock.h"
#include "TolmoPlatform/Promise.h"
#include "TolmoPlatform/RunBlocking.h"
#include "TolmoPlatform/Task.h"
#include "TolmoPlatform/TaskGroup.h"

#include <boost/asio/steady_timer.hpp>
#include <gtest/gtest.h>
#include <string>

namespace tolmo {
namespace {

using boost::asio::awaitable;
using testing::yieldTimes;

// What a wait ended with: its value, "cancelled", or the failure's text.
template <class T> awaitable<std::string> outcome(awaitable<T> wait) {
    // Handlers are tried in order, so the one for cancellation stands ahead of the general one to
    // keep "cancelled" apart from "failed: ...".
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(wait);
            co_return "done";
        } else {
            co_return std::to_string(co_await std::move(wait));
        }
    } catch (const CancellationError&) {
        co_return "cancelled";
    } catch (const std::exception& failure) {
        co_return std::string("failed: ") + failure.what();
    }
}

TEST(Task, EveryCallerGetsTheSameValueOrError) {
    runBlocking([]() -> awaitable<void> {
        auto executor = co_await boost::asio::this_coro::executor;
        Promise<int> input;
        int runs = 0;
        auto task = Task<int>::start(executor, [&]() -> awaitable<int> {
            ++runs;
            co_return co_await input.value() * 2;
        });
        // Each wrapper task is a separate caller waiting on the same inner task.
        auto first = Task<std::string>::start(executor, [&] { return outcome(task.value()); });
        auto second = Task<std::string>::start(executor, [&] { return outcome(task.value()); });
        // After these yields the work has reached the open promise and both callers are waiting,
        // so the task cannot have finished yet.
        co_await yieldTimes(5);
        EXPECT_FALSE(task.isFinished());
        // The task doubles the 21, and both waiting callers as well as the late one read "42" from
        // a single run.
        input.resolve(21);
        EXPECT_EQ(co_await first.value(), "42");
        EXPECT_EQ(co_await second.value(), "42");
        EXPECT_EQ(co_await outcome(task.value()), "42"); // after the end too
        EXPECT_EQ(runs, 1);

        auto failing = Task<int>::start(executor, []() -> awaitable<int> {
            throw testing::TestFailure("no route");
            // Unreachable, but it makes the lambda a coroutine: the throw then happens while the
            // awaitable runs, not while the lambda is being called.
            co_return 0;
        });
        EXPECT_EQ(co_await outcome(failing.value()), "failed: no route");
        EXPECT_EQ(co_await outcome(failing.value()), "failed: no route");
    });
}

TEST(Task, CancelEndsTheWorkAndEveryCallerWithCancellation) {
    runBlocking([]() -> awaitable<void> {
        auto executor = co_await boost::asio::this_coro::executor;
        ManualClock clock;
        bool reachedEnd = false;
        auto task = Task<void>::start(executor, [&]() -> awaitable<void> {
            // Nobody advances this clock, so cancellation is the one way out of the sleep.
            co_await clock.sleep(std::chrono::minutes(30));
            reachedEnd = true;
        });
        auto first = Task<std::string>::start(executor, [&] { return outcome(task.value()); });
        auto second = Task<std::string>::start(executor, [&] { return outcome(task.value()); });
        co_await yieldTimes(5);
        task.cancel();
        task.cancel(); // harmless twice
        EXPECT_EQ(co_await first.value(), "cancelled");
        EXPECT_EQ(co_await second.value(), "cancelled");
        EXPECT_FALSE(reachedEnd);
        EXPECT_TRUE(task.isFinished());
        task.cancel(); // and after the end
    });
}

TEST(TaskGroup, LetsFinishedTasksGoAndCancelsTheRunningOnes) {
    runBlocking([]() -> awaitable<void> {
        auto executor = co_await boost::asio::this_coro::executor;
        ManualClock clock;
        TaskGroup group;
        int ended = 0;
        const auto sleeper = [&](std::chrono::minutes length) {
            // The length is captured by value because sleeper has already returned by the time the
            // coroutine runs.
            return Task<void>::start(executor, [&clock, &ended, length]() -> awaitable<void> {
                co_await clock.sleep(length);
                ++ended;
            });
        };
        const auto quick = sleeper(std::chrono::minutes(1));
        group.add(quick);
        const auto slow = sleeper(std::chrono::minutes(30));
        group.add(slow);
        co_await yieldTimes(5);
        // One minute completes the quick sleeper and leaves the slow one 29 minutes short of its
        // end.
        clock.advance(std::chrono::minutes(1));
        EXPECT_EQ(co_await outcome(quick.value()), "done");

        // Three tasks have been added by now, yet the size is 2, because the finished one no
        // longer counts.
        group.add(sleeper(std::chrono::minutes(30)));
        EXPECT_EQ(group.size(), 2u) << "the finished one was let go";
        group.cancelAll();
        EXPECT_EQ(co_await outcome(slow.value()), "cancelled");
        // The 1 comes from the quick sleeper; a cancelled sleep throws before it reaches the
        // increment.
        EXPECT_EQ(ended, 1);
        EXPECT_EQ(group.size(), 0u);
    });
}

TEST(Task, CancelBeforeItStartsMeansItNeverRuns) {
    runBlocking([]() -> awaitable<void> {
        bool ran = false;
        auto task = Task<void>::start(co_await boost::asio::this_coro::executor, [&]() -> awaitable<void> {
            ran = true;
            co_return;
        });
        // There is no yield between start and cancel, so the work is still queued when it is
        // cancelled and its body is not entered.
        task.cancel();
        EXPECT_EQ(co_await outcome(task.value()), "cancelled");
        EXPECT_FALSE(ran);
    });
}

TEST(Task, CancellingOneCallerLeavesTheTaskRunning) {
    runBlocking([]() -> awaitable<void> {
        auto executor = co_await boost::asio::this_coro::executor;
        Promise<int> input;
        auto task = Task<int>::start(executor, [&]() -> awaitable<int> { co_return co_await input.value(); });
        auto impatient = Task<std::string>::start(executor, [&] { return outcome(task.value()); });
        co_await yieldTimes(5);
        // Cancels the task that wraps the wait, not the one waited on, which still gets its 7 from
        // the promise afterwards.
        impatient.cancel();
        EXPECT_EQ(co_await impatient.value(), "cancelled");
        input.resolve(7);
        EXPECT_EQ(co_await task.value(), 7);
    });
}

TEST(Task, AnAbortedAsioWaitInsideBecomesCancellationError) {
    runBlocking([]() -> awaitable<void> {
        auto executor = co_await boost::asio::this_coro::executor;
        // An aborted steady_timer wait throws a Boost system error. Without a translation inside
        // the task, the outcome would be "failed: ..." instead of "cancelled".
        auto task = Task<void>::start(executor, [executor]() -> awaitable<void> {
            boost::asio::steady_timer timer(executor, std::chrono::hours(1));
            co_await timer.async_wait(boost::asio::use_awaitable);
        });
        co_await yieldTimes(3);
        task.cancel();
        EXPECT_EQ(co_await outcome(task.value()), "cancelled");
    });
}

TEST(Task, CleanUpAfterCancellationCanStillAwait) {
    runBlocking([]() -> awaitable<void> {
        auto executor = co_await boost::asio::this_coro::executor;
        ManualClock clock;
        std::string trace;
        auto task = Task<void>::start(executor, [&]() -> awaitable<void> {
            try {
                co_await clock.sleep(std::chrono::hours(1));
            } catch (const CancellationError&) {
                trace += "cancelled;";
            }
            co_await testing::yieldNow(); // not a runtime wait: runs even though the task was cancelled
            trace += "cleaned up;";
            EXPECT_TRUE(co_await isCancelled());
            // Catching the first CancellationError does not clear the cancelled state, so this
            // throws again and the last trace entry is not written.
            co_await checkCancellation();
            trace += "never;";
        });
        co_await yieldTimes(3);
        task.cancel();
        EXPECT_EQ(co_await outcome(task.value()), "cancelled");
        EXPECT_EQ(trace, "cancelled;cleaned up;");
    });
}

TEST(Promise, FirstSettlementWinsAndEveryWaiterSeesIt) {
    runBlocking([]() -> awaitable<void> {
        auto executor = co_await boost::asio::this_coro::executor;
        Promise<int> promise;
        auto first = Task<std::string>::start(executor, [&] { return outcome(promise.value()); });
        auto second = Task<std::string>::start(executor, [&] { return outcome(promise.value()); });
        co_await yieldTimes(3);
        // The return value tells whether this call settled the promise. The later resolve and fail
        // are refused and leave the 5 in place.
        EXPECT_TRUE(promise.resolve(5));
        EXPECT_FALSE(promise.resolve(6));
        EXPECT_FALSE(promise.fail(std::make_exception_ptr(testing::TestFailure("late"))));
        EXPECT_EQ(co_await first.value(), "5");
        EXPECT_EQ(co_await second.value(), "5");

        Promise<void> failed;
        // Settled before anyone waits: the failure is kept for a waiter that comes later.
        failed.fail(std::make_exception_ptr(testing::TestFailure("refused")));
        EXPECT_EQ(co_await outcome(failed.value()), "failed: refused");
    });
}

} // namespace
} // namespace tolmo
