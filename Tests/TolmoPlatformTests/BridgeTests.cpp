/*
 * Checks the places where coroutines meet other kinds of code: blocking callers, blocking work on
 * pool threads, the main loop and errors raised by Asio. Threads are told apart by their ids or by
 * isCurrent, to show where work ran and where its caller resumed. Loops are declared before the
 * pools that post back to them, so that they are destroyed later. Several tests hold work back
 * with a flag or repeat a short round many times, because the order of events between threads is
 * what they are about.
 */
#include "RuntimeTesting.h"
#include "TolmoPlatform/Actor.h"
#include "TolmoPlatform/BlockingWork.h"
#include "TolmoPlatform/Cancellation.h"
#include "TolmoPlatform/ExecutorPool.h"
#include "TolmoPlatform/MainQueue.h"
#include "TolmoPlatform/RunBlocking.h"
#include "TolmoPlatform/Task.h"

#include <boost/asio/error.hpp>
#include <boost/system/system_error.hpp>
#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>
#include <type_traits>

namespace tolmo {
namespace {

using boost::asio::awaitable;

TEST(Cancellation, IsNoFailureButEveryLayerRecognisesIt) {
    static_assert(!std::is_base_of_v<std::exception, CancellationError>,
                  "a catch of std::exception that reports failures must let cancellation pass");
    EXPECT_TRUE(isCancellation(std::make_exception_ptr(CancellationError{})));
    // This is how Asio itself reports a cancelled wait, so it has to count as cancellation beside
    // the project's own type.
    auto aborted =
        std::make_exception_ptr(boost::system::system_error(boost::asio::error::operation_aborted));
    EXPECT_TRUE(isCancellation(aborted));
    EXPECT_FALSE(isCancellation(std::make_exception_ptr(std::runtime_error("refused"))));
    // An empty exception pointer means that nothing was thrown, and it must be accepted without
    // being rethrown.
    EXPECT_FALSE(isCancellation(std::exception_ptr()));
    // Translation turns Asio's abort into CancellationError, so callers need to catch one type
    // only. The check after it shows that other errors keep theirs.
    EXPECT_THROW(std::rethrow_exception(translateCancellation(aborted)), CancellationError);
    EXPECT_THROW(
        std::rethrow_exception(translateCancellation(std::make_exception_ptr(std::runtime_error("x")))),
        std::runtime_error);
}

TEST(RunBlocking, GivesTheValueOrRethrows) {
    EXPECT_EQ(runBlocking([]() -> awaitable<int> { co_return 3; }), 3);
    EXPECT_THROW(runBlocking([]() -> awaitable<void> {
                     throw testing::TestFailure("x");
                     co_return;
                 }),
                 testing::TestFailure);
    ExecutorPool pool(2);
    auto caller = std::this_thread::get_id();
    // Given an executor, the body runs on a pool thread while the calling thread only waits, hence
    // the two different ids.
    auto runner = runBlocking(pool.executor(),
                              []() -> awaitable<std::thread::id> { co_return std::this_thread::get_id(); });
    EXPECT_NE(runner, caller);
}

TEST(RunBlocking, ReportsABodyThatWaitsForNothing) {
    // An operation that drops its handler leaves nothing that could resume the body: the loop runs dry.
    EXPECT_THROW(runBlocking([]() -> awaitable<void> {
                     // The initiating lambda takes the completion handler by value and lets it go,
                     // so the awaiting coroutine is never resumed. runBlocking has to report this
                     // as a logic_error and not hang or return without a result.
                     co_await boost::asio::async_initiate<const boost::asio::use_awaitable_t<>, void()>(
                         [](auto) {}, boost::asio::use_awaitable);
                 }),
                 std::logic_error);
}

TEST(Offload, RunsOnThePoolAndResumesOnTheCallersLoop) {
    boost::asio::io_context loop; // outlives the pool, whose threads resume work on it
    ExecutorPool blocking(2);
    LoopMainQueue main(loop);
    runBlocking(loop, [&]() -> awaitable<void> {
        auto loopThread = std::this_thread::get_id();
        auto workThread = co_await offload(blocking.executor(), [] { return std::this_thread::get_id(); });
        EXPECT_NE(workThread, loopThread);
        // Only the callable moves to the pool; the code after the await continues on the thread
        // that runs the loop.
        EXPECT_EQ(std::this_thread::get_id(), loopThread);
        EXPECT_TRUE(main.isCurrent());
        bool thrown = false;
        try {
            // The exception is thrown on a pool thread but has to surface at this await, where the
            // caller can catch it.
            co_await offload(blocking.executor(), [] { throw testing::TestFailure("disk full"); });
        } catch (const testing::TestFailure&) {
            thrown = true;
        }
        EXPECT_TRUE(thrown);
    });
}

TEST(Offload, ACancelledCallerStillWaitsForTheWork) {
    boost::asio::io_context loop;
    ExecutorPool blocking(1);
    runBlocking(loop, [&]() -> awaitable<void> {
        // The flag is atomic because the loop thread sets it while a pool thread polls it.
        // finished can be a plain bool, as it is read only after the caller has ended.
        std::atomic<bool> release = false;
        bool finished = false;
        auto caller = Task<void>::start(co_await boost::asio::this_coro::executor, [&]() -> awaitable<void> {
            co_await offload(blocking.executor(), [&] {
                while (!release)
                    std::this_thread::yield();
                finished = true;
            });
            // Gives a cancel made during the work a point to surface. Without it, a task whose
            // offload came back normally could end as if nobody had cancelled it.
            co_await checkCancellation();
        });
        co_await testing::yieldTimes(3);
        caller.cancel();
        co_await testing::yieldTimes(3);
        // The work still uses this coroutine's locals by reference, so the caller must not end
        // before it, cancelled or not.
        EXPECT_FALSE(caller.isFinished());
        // Has to come before the await below, since the caller cannot end while the work is
        // spinning.
        release = true;
        EXPECT_THROW(co_await caller.value(), CancellationError);
        EXPECT_TRUE(finished);
    });
}

TEST(Offload, ALoopMayEndAsSoonAsItsLastWaitIsHandedBack) {
    // The waiter sits on an actor's strand, whose executor a pool thread still holds while it hands the
    // result back; the loop ends with runBlocking right after. Repeated, so a race shows under ASan.
    ExecutorPool blocking(4);
    for (int round = 0; round < 3000; ++round) {
        // Each round has a loop of its own that ends with the call, while the pool lives on
        // through all the rounds.
        int value = runBlocking([&]() -> awaitable<int> {
            Actor actor(co_await boost::asio::this_coro::executor);
            co_return co_await actor.run([&]() -> awaitable<int> {
                co_return co_await offload(blocking.executor(), [round] { return round; });
            });
        });
        // Stops at the first wrong round, which avoids thousands of repeated failures.
        ASSERT_EQ(value, round);
    }
}

TEST(MainQueue, RunsOperationsOnTheBoundLoop) {
    // Clears any earlier binding first, so the check that shared throws when nothing is bound does
    // not depend on other tests.
    MainQueue::bind(nullptr);
    EXPECT_THROW(MainQueue::shared(), std::logic_error);

    boost::asio::io_context loop;
    MainQueue::bind(std::make_shared<LoopMainQueue>(loop));
    ExecutorPool pool(2);
    std::thread::id mainThread = std::this_thread::get_id();
    // A pool task hops to the main queue and back while the test thread runs the loop.
    auto hop = Task<bool>::start(pool.executor(), []() -> awaitable<bool> {
        auto queue = MainQueue::shared();
        // Taken before the hop, so a queue that claimed to be current everywhere would fail the
        // test.
        bool offMainBefore = !queue->isCurrent();
        auto check = [queue]() -> awaitable<bool> { co_return queue->isCurrent(); };
        bool onMain = co_await queue->run(std::move(check));
        // True only if the task was off the main queue, then on it, then off it again, so the
        // return to the pool is checked as well.
        co_return offMainBefore&& onMain && !queue->isCurrent();
    });
    // The hop needs this thread to run the loop: until then, its operation on the main queue can
    // only wait.
    bool hopped = runBlocking(loop, [&]() -> awaitable<bool> {
        EXPECT_EQ(std::this_thread::get_id(), mainThread);
        co_return co_await hop.value();
    });
    EXPECT_TRUE(hopped);
    // The bound queue works on a loop local to this test, so the binding is removed before that
    // loop goes.
    MainQueue::bind(nullptr);
}

} // namespace
} // namespace tolmo
