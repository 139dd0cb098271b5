/*
 * Drives an actor with coroutines started from several tasks and checks what those callers can
 * rely on. Operations share the actor's strand, so one runs at a time, yet an operation that waits
 * gives the strand up and others may pass it. Results, errors and cancellation travel between the
 * operation and the caller awaiting it. The tests start tasks, yield a few times so that these
 * reach their waiting point, then act and compare what was recorded.
 */
#include "RuntimeTesting.h"
#include "TolmoPlatform/Actor.h"
#include "TolmoPlatform/Cancellation.h"
#include "TolmoPlatform/ExecutorPool.h"
#include "TolmoPlatform/ManualClock.h"
#include "TolmoPlatform/Promise.h"
#include "TolmoPlatform/RunBlocking.h"
#include "TolmoPlatform/Task.h"

#include <atomic>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace tolmo {
namespace {

using boost::asio::awaitable;
using testing::yieldNow;
using testing::yieldTimes;

// Code of two operations running at the same moment shows as `inside` above one.
class OverlapProbe {
public:
    explicit OverlapProbe(const boost::asio::any_io_executor& executor) : actor_(executor) {}

    // Each step enters twice with a suspension between, so the probe also covers the moment an
    // operation is resumed, not just its first run. One step therefore adds two to steps_.
    awaitable<void> step() {
        return actor_.run([this]() -> awaitable<void> {
            enter();
            co_await yieldNow(); // gives way: another operation may run here, but not beside this one
            enter();
        });
    }

    int overlaps() const { return overlaps_; }
    int steps() const { return steps_; }

private:
    void enter() {
        // fetch_add returns the value from before the addition: 0 means nobody was inside, while 1
        // means another operation had entered and not yet left, which counts as one overlap.
        if (inside_.fetch_add(1) != 0)
            ++overlaps_;
        // Stretches the time spent inside, so that two operations running together would very
        // likely meet here.
        for (int spin = 0; spin < 200; ++spin)
            std::this_thread::yield();
        // Counted before inside_ goes down, so the plain increment stays within the guarded
        // stretch.
        ++steps_;
        inside_.fetch_sub(1);
    }

    Actor actor_;
    std::atomic<int> inside_ = 0;
    std::atomic<int> overlaps_ = 0;
    int steps_ = 0; // touched only inside operations
};

TEST(Actor, OperationsFromManyThreadsNeverRunAtOnce) {
    ExecutorPool pool(4);
    OverlapProbe probe(pool.executor());
    std::vector<Task<void>> callers;
    for (int caller = 0; caller < 8; ++caller) {
        // The callers hold probe by reference, which works because the test awaits every one of
        // them before probe goes out of scope.
        callers.push_back(Task<void>::start(pool.executor(), [&probe]() -> awaitable<void> {
            for (int i = 0; i < 50; ++i)
                co_await probe.step();
        }));
    }
    runBlocking(pool.executor(), [&]() -> awaitable<void> {
        for (auto& caller : callers)
            co_await caller.value();
    });
    EXPECT_EQ(probe.overlaps(), 0);
    // 8 callers times 50 steps times 2 entries makes 800. A plain int reaches that total only if
    // no increment was lost.
    EXPECT_EQ(probe.steps(), 8 * 50 * 2);
}

TEST(Actor, AnotherOperationRunsWhileOneWaits) {
    runBlocking([]() -> awaitable<void> {
        auto executor = co_await boost::asio::this_coro::executor;
        Actor actor(executor);
        std::vector<std::string> trace;
        Promise<void> gate;
        auto waiting = Task<void>::start(executor, [&]() -> awaitable<void> {
            co_await actor.run([&]() -> awaitable<void> {
                trace.push_back("first begins");
                co_await gate.value();
                trace.push_back("first resumes");
            });
        });
        // Lets the first operation start and reach the gate. Without these turns the second could
        // run first and the trace would differ.
        co_await yieldTimes(5);
        co_await actor.run([&]() -> awaitable<void> {
            trace.push_back("second runs");
            co_return;
        });
        // Resolved only after the second operation has returned. If a waiting operation kept the
        // actor to itself, the second run could never finish and this line would not be reached.
        gate.resolve();
        co_await waiting.value();
        EXPECT_EQ(trace, (std::vector<std::string>{"first begins", "second runs", "first resumes"}));
    });
}

TEST(Actor, GivesTheOperationsValueOrErrorAndRunsOnItsStrand) {
    runBlocking([]() -> awaitable<void> {
        Actor actor(co_await boost::asio::this_coro::executor);
        bool onStrand = false;
        int value = co_await actor.run([&]() -> awaitable<int> {
            onStrand = actor.isCurrent();
            co_return 42;
        });
        EXPECT_EQ(value, 42);
        EXPECT_TRUE(onStrand);
        // Back in the caller the strand is no longer current, so the operation's end also moved
        // control off the actor.
        EXPECT_FALSE(actor.isCurrent());
        bool thrown = false;
        try {
            co_await actor.run([]() -> awaitable<void> {
                throw testing::TestFailure("refused");
                // Never reached, but it makes the lambda a coroutine, so the throw happens when
                // the operation is awaited and not when the lambda is called.
                co_return;
            });
        } catch (const testing::TestFailure& failure) {
            thrown = std::string(failure.what()) == "refused";
        }
        EXPECT_TRUE(thrown);
    });
}

TEST(Actor, CancellingTheCallerCancelsTheOperation) {
    runBlocking([]() -> awaitable<void> {
        auto executor = co_await boost::asio::this_coro::executor;
        Actor actor(executor);
        ManualClock clock;
        bool cleanedUp = false;
        auto caller = Task<void>::start(executor, [&]() -> awaitable<void> {
            co_await actor.run([&]() -> awaitable<void> {
                try {
                    // Nobody advances this clock, so cancellation is the one thing that can end
                    // the sleep.
                    co_await clock.sleep(std::chrono::hours(1));
                } catch (const CancellationError&) {
                    cleanedUp = true;
                    // Thrown on after the cleanup, so that the cancellation reaches the caller's
                    // task too.
                    throw;
                }
            });
        });
        co_await yieldTimes(5);
        EXPECT_EQ(clock.sleeperCount(), 1u);
        caller.cancel();
        bool cancelled = false;
        try {
            co_await caller.value();
        } catch (const CancellationError&) {
            cancelled = true;
        }
        EXPECT_TRUE(cancelled);
        EXPECT_TRUE(cleanedUp);
    });
}

// A cancellation that arrives just as the operation ends on the actor's thread, many times over: under the
// address sanitizer this catches a cancellation handed on through memory the ending already freed.
TEST(Actor, ACancellationRacingTheOperationsEndTouchesNothingFreed) {
    ExecutorPool pool(2);
    runBlocking([&]() -> awaitable<void> {
        // The caller runs on the test thread's loop and the operation on a pool thread. The two
        // must differ for the cancel and the operation's end to happen at the same time.
        auto executor = co_await boost::asio::this_coro::executor;
        Actor actor(pool.executor());
        std::atomic<int> ran = 0;
        for (int round = 0; round < 2000; ++round) {
            auto caller = Task<void>::start(executor, [&]() -> awaitable<void> {
                co_await actor.run([&]() -> awaitable<void> {
                    ++ran;
                    co_return;
                });
            });
            // Before the operation of round 7 runs, ran is 7; once it has run, ran is 8 and the
            // wait ends. Checking isFinished keeps the loop from spinning forever if the caller
            // ends without having run it.
            while (ran.load() <= round && !caller.isFinished())
                co_await yieldNow();
            caller.cancel();
            // Either outcome is accepted, since the cancel may come before or after the caller
            // completes.
            try {
                co_await caller.value();
            } catch (const CancellationError&) {
            }
        }
        // The cancel is sent only after the operation has begun or the caller has finished, so no
        // round should lose its increment.
        EXPECT_EQ(ran.load(), 2000);
    });
    pool.join();
}

} // namespace
} // namespace tolmo
