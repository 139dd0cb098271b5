// The re-armable deadline and the bounded wait, on a manual clock: every bound of minutes passes at once.

#include "TolmoPlatform/Cancellation.h"
#include "TolmoPlatform/ManualClock.h"
#include "TolmoPlatform/RunBlocking.h"
#include "TolmoPlatform/Task.h"
#include "TolmoTransport/BoundedWait.h"
#include "TolmoTransport/TransportTimeout.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <gtest/gtest.h>

namespace tolmo {
namespace {

namespace asio = boost::asio;
using namespace std::chrono_literals;

// Gives the loop 50 turns. Each post puts this coroutine behind the work already queued, so tasks
// that were started or woken get to run up to their next wait. The manual clock does not move
// meanwhile.
asio::awaitable<void> settle() {
    for (int turn = 0; turn < 50; ++turn)
        co_await asio::post(co_await asio::this_coro::executor, asio::use_awaitable);
}

// One watcher on a time-out of 120 seconds, and the time since the test began at which it saw expiry.
struct Watched {
    // The order of the fields matters: timeout and began are initialised from clock, so it has to
    // come first.
    ManualClock clock;
    TransportTimeout timeout{clock, TransportTimeout::bound};
    std::optional<Clock::Duration> expiredAt;
    Clock::TimePoint began = clock.now();

    // The task refers to this object, which therefore has to outlive it. If the wait throws,
    // expiredAt stays empty.
    Task<void> watch(const asio::any_io_executor& executor) {
        return Task<void>::start(executor, [this]() -> asio::awaitable<void> {
            co_await timeout.expiry();
            expiredAt = clock.now() - began;
        });
    }
};

// The first start sets the deadline at 120 s, the second, at 1 s, moves it to 121 s. The watcher
// still wakes at 120 s, finds the later deadline and sleeps for the second that is left.
TEST(TransportTimeout, aReArmedDeadlineIsFoundByTheWatcherWhenItWakesAtTheOldOne) {
    Watched watched;
    runBlocking([&]() -> asio::awaitable<void> {
        auto watcher = watched.watch(co_await asio::this_coro::executor);
        watched.timeout.start();
        // The watcher has to be asleep toward the first deadline before the clock moves, or the
        // test would not cover the early waking.
        co_await settle();
        watched.clock.advance(1s);
        watched.timeout.start();
        watched.clock.advance(119s);
        co_await settle();
        EXPECT_FALSE(watched.expiredAt) << "the first deadline was moved";
        EXPECT_EQ(watched.clock.sleeperCount(), 1u) << "asleep toward the second deadline";
        watched.clock.advance(1s);
        co_await watcher.value();
    });
    EXPECT_EQ(watched.expiredAt, 121s);
}

// The clock passes the old deadline of 120 s while the time-out is stopped, up to 10 + 200 = 210
// s. The new start there puts the deadline at 210 + 120 = 330 s.
TEST(TransportTimeout, aStoppedDeadlineMakesTheWatcherWaitForTheNextStart) {
    Watched watched;
    runBlocking([&]() -> asio::awaitable<void> {
        auto watcher = watched.watch(co_await asio::this_coro::executor);
        watched.timeout.start();
        co_await settle();
        watched.clock.advance(10s);
        watched.timeout.stop();
        watched.clock.advance(200s);
        co_await settle();
        EXPECT_FALSE(watched.expiredAt);
        EXPECT_EQ(watched.clock.sleeperCount(), 0u) << "waiting for an arming, not asleep";
        watched.timeout.start();
        // Lets the watcher notice the start and fall asleep before the clock goes on.
        co_await settle();
        watched.clock.advance(119s);
        co_await settle();
        EXPECT_FALSE(watched.expiredAt);
        watched.clock.advance(1s);
        co_await watcher.value();
    });
    EXPECT_EQ(watched.expiredAt, 330s);
}

// Here the watcher comes first and finds nothing armed. The 50 s before the start do not count
// against the bound: 50 + 120 = 170 s.
TEST(TransportTimeout, aStartWhileTheWatcherWaitsWakesItForTheFullLength) {
    Watched watched;
    runBlocking([&]() -> asio::awaitable<void> {
        auto watcher = watched.watch(co_await asio::this_coro::executor);
        co_await settle();
        watched.clock.advance(50s);
        watched.timeout.start();
        co_await settle();
        watched.clock.advance(120s);
        co_await watcher.value();
    });
    EXPECT_EQ(watched.expiredAt, 170s);
}

// The clock stands still after the advance, so an expiry that did not last would leave the second
// wait hanging.
TEST(TransportTimeout, anExpiryStaysUntilTheTimeOutIsArmedAgain) {
    Watched watched;
    runBlocking([&]() -> asio::awaitable<void> {
        watched.timeout.start();
        watched.clock.advance(120s);
        co_await watched.timeout.expiry(); // at once: the deadline has passed
        co_await watched.timeout.expiry(); // and still stands
    });
}

TEST(TransportTimeout, aWatcherCancelledWhileWaitingForAnArmingFailsAtOnce) {
    Watched watched;
    runBlocking([&]() -> asio::awaitable<void> {
        auto watcher = watched.watch(co_await asio::this_coro::executor);
        // Nothing is armed, so after these turns the watcher waits for a start and not on the
        // clock.
        co_await settle();
        watcher.cancel();
        EXPECT_THROW(co_await watcher.value(), CancellationError);
    });
    EXPECT_FALSE(watched.expiredAt);
}

TEST(TransportTimeout, aWatcherCancelledWhileAsleepFailsAtOnce) {
    Watched watched;
    runBlocking([&]() -> asio::awaitable<void> {
        // Armed before the watcher starts, so that it goes to sleep on the clock, unlike in the
        // test above.
        watched.timeout.start();
        auto watcher = watched.watch(co_await asio::this_coro::executor);
        co_await settle();
        watcher.cancel();
        EXPECT_THROW(co_await watcher.value(), CancellationError);
        // The cancelled sleep must also leave the clock's list, not only end the watcher.
        EXPECT_EQ(watched.clock.sleeperCount(), 0u);
    });
}

TEST(BoundedWait, anOperationThatEndsAtOnceWinsAndTheSleepIsCancelled) {
    ManualClock clock;
    bool ran = false;
    // True means that the operation ended within the bound. The clock never moves, so the 5 s
    // cannot have passed.
    bool finished = runBlocking([&]() -> asio::awaitable<bool> {
        co_return co_await BoundedWait::run(5s, clock, [&]() -> asio::awaitable<void> {
            ran = true;
            co_return;
        });
    });
    EXPECT_TRUE(finished);
    EXPECT_TRUE(ran);
    // A remaining sleeper would be the bound's own sleep, left behind after the answer.
    EXPECT_EQ(clock.sleeperCount(), 0u);
}

// The bound passes at 4 + 1 = 5 s. The operation is then cancelled, and the wait must answer false
// only after the operation has finished with its cancellation.
TEST(BoundedWait, anOperationThatOutlastsTheBoundIsCancelledAndAwaitedBeforeTheAnswer) {
    ManualClock clock;
    bool operationEnded = false;
    bool endedBeforeAnswer = false;
    runBlocking([&]() -> asio::awaitable<void> {
        auto executor = co_await asio::this_coro::executor;
        auto wait = Task<bool>::start(executor, [&]() -> asio::awaitable<bool> {
            bool finished = co_await BoundedWait::run(5s, clock, [&]() -> asio::awaitable<void> {
                try {
                    co_await clock.sleep(std::chrono::hours(24)); // ends only when cancelled
                } catch (const CancellationError&) {
                    operationEnded = true;
                    // Thrown on, so that the operation ends as cancelled and not as completed.
                    throw;
                }
            });
            // Read directly after the wait answers; it would still be false had the wait not let
            // the operation end first.
            endedBeforeAnswer = operationEnded;
            co_return finished;
        });
        co_await settle();
        clock.advance(4s);
        co_await settle();
        EXPECT_FALSE(wait.isFinished());
        clock.advance(1s);
        EXPECT_FALSE(co_await wait.value());
    });
    EXPECT_TRUE(endedBeforeAnswer);
}

// The clock stays at its start, so only the cancelled caller can end the wait. The answer is then
// false, not a CancellationError.
TEST(BoundedWait, aCancelledCallerGetsFalseOnceTheOperationHasEnded) {
    ManualClock clock;
    bool operationEnded = false;
    runBlocking([&]() -> asio::awaitable<void> {
        auto wait = Task<bool>::start(co_await asio::this_coro::executor, [&]() -> asio::awaitable<bool> {
            co_return co_await BoundedWait::run(5s, clock, [&]() -> asio::awaitable<void> {
                try {
                    co_await clock.sleep(std::chrono::hours(24));
                } catch (const CancellationError&) {
                    operationEnded = true;
                    throw;
                }
            });
        });
        // The operation must be asleep inside its try before the cancel, or operationEnded would
        // not be set.
        co_await settle();
        wait.cancel();
        EXPECT_FALSE(co_await wait.value());
    });
    EXPECT_TRUE(operationEnded);
}

} // namespace
} // namespace tolmo
