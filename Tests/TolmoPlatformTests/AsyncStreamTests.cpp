/*
 * Exercises a stream made as a pair: a continuation that producers yield values into, and a reader
 * that awaits them one by one. Values wait in a buffer until they are read, and the end, with or
 * without an error, comes after those already buffered. The end can come from an explicit finish,
 * from the last producer going away or from the reader going away, and the producer side learns of
 * it through a termination handler. Most tests collect the reader's view as a list of strings and
 * compare the whole list, so order, losses and the kind of ending are checked together.
 */
#include "RuntimeTesting.h"
#include "TolmoPlatform/AsyncStream.h"
#include "TolmoPlatform/Cancellation.h"
#include "TolmoPlatform/ExecutorPool.h"
#include "TolmoPlatform/RunBlocking.h"
#include "TolmoPlatform/Task.h"

#include <boost/asio/post.hpp>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace tolmo {
namespace {

using boost::asio::awaitable;
using testing::yieldTimes;

// (Results are awaited into a variable first: g++ 12 rejects co_await and a list of string literals in one
// statement.)
// Everything the reader sees until the end: each value, then "end" or "error: <text>".
awaitable<std::vector<std::string>> readAll(AsyncStream<int>& stream) {
    std::vector<std::string> seen;
    try {
        // The condition tests the optional and not the int inside it, so a value of 0 is read like
        // any other and only an empty optional ends the loop.
        while (auto value = co_await stream.next())
            seen.push_back(std::to_string(*value));
        seen.push_back("end");
    } catch (const std::exception& failure) {
        // CancellationError is no std::exception, so a cancelled read leaves this function as an
        // exception and adds no entry.
        seen.push_back(std::string("error: ") + failure.what());
    }
    co_return seen;
}

TEST(AsyncStream, DeliversInOrderThenEndsWithItsError) {
    runBlocking([]() -> awaitable<void> {
        auto [stream, continuation] = AsyncStream<int>::make();
        EXPECT_EQ(continuation.yield(1), YieldResult::enqueued);
        EXPECT_EQ(continuation.yield(2), YieldResult::enqueued);
        // Finishing does not discard 1 and 2, which are still unread. The reader gets both before
        // the error, while the later yield of 3 is refused.
        continuation.finish(std::make_exception_ptr(testing::TestFailure("connection lost")));
        EXPECT_EQ(continuation.yield(3), YieldResult::terminated);
        auto seen = co_await readAll(stream);
        EXPECT_EQ(seen, (std::vector<std::string>{"1", "2", "error: connection lost"}));
        // The error is thrown once; after it the stream stays at its end.
        auto afterEnd = co_await stream.next();
        EXPECT_FALSE(afterEnd.has_value());
    });
}

TEST(AsyncStream, TryNextTakesOnlyWhatIsWaitingAndLeavesTheEndToNext) {
    auto [stream, continuation] = AsyncStream<int>::make();
    // With nothing buffered tryNext returns empty at once, so empty here does not mean that the
    // stream has ended.
    EXPECT_EQ(stream.tryNext(), std::nullopt);
    continuation.yield(1);
    continuation.yield(2);
    continuation.finish(std::make_exception_ptr(std::runtime_error("gone")));
    EXPECT_EQ(stream.tryNext(), 1);
    EXPECT_EQ(stream.tryNext(), 2);
    // The stream has ended with an error by now, yet tryNext neither throws nor uses the error up.
    // The next read below still receives it.
    EXPECT_EQ(stream.tryNext(), std::nullopt);
    auto rest = runBlocking([&]() { return readAll(stream); });
    EXPECT_EQ(rest, std::vector<std::string>{"error: gone"});
}

TEST(AsyncStream, AWaitingReaderWakesForEachValue) {
    runBlocking([]() -> awaitable<void> {
        auto [stream, continuation] = AsyncStream<int>::make();
        auto reader = Task<std::vector<std::string>>::start(co_await boost::asio::this_coro::executor,
                                                            [&stream]() { return readAll(stream); });
        for (int value = 0; value < 3; ++value) {
            // Gives the reader time to take the last value and wait again, so each yield meets a
            // suspended reader. Without the turns the values could pile up in the buffer and no
            // wake-up would be tested.
            co_await yieldTimes(3);
            continuation.yield(value);
        }
        co_await yieldTimes(3);
        continuation.finish();
        auto seen = co_await reader.value();
        EXPECT_EQ(seen, (std::vector<std::string>{"0", "1", "2", "end"}));
    });
}

TEST(AsyncStream, ProducersOnOtherThreadsKeepTheirOrder) {
    boost::asio::io_context loop; // outlives the pool, whose threads resume the reader on it
    ExecutorPool pool(4);
    auto [stream, continuation] = AsyncStream<int>::make();
    // The posted work holds its own copy of the continuation. The test keeps the original until it
    // returns, so the explicit finish is what ends the reader's loop.
    boost::asio::post(pool.executor(), [continuation = continuation] {
        for (int value = 0; value < 5000; ++value)
            continuation.yield(value);
        continuation.finish();
    });
    runBlocking(loop, [&stream]() -> awaitable<void> {
        int expected = 0;
        // Expected values run from 0 to 4999, so a lost, repeated or swapped value shows at the
        // first mismatch. The count after the loop catches values missing from the tail.
        while (auto value = co_await stream.next())
            EXPECT_EQ(*value, expected++);
        EXPECT_EQ(expected, 5000);
    });
}

TEST(AsyncStream, TheEndComesWhenTheLastProducerGoes) {
    runBlocking([]() -> awaitable<void> {
        // Kept as a pair so that each half can be moved into a scope of its own length.
        auto made = AsyncStream<int>::make();
        auto stream = std::move(made.first);
        {
            // Moved and not copied, because a producer left behind in made would keep the stream
            // open past this block. Both this one and its copy go at the closing brace, and that
            // alone ends the stream.
            auto continuation = std::move(made.second);
            auto copy = continuation;
            copy.yield(9);
        }
        auto seen = co_await readAll(stream);
        EXPECT_EQ(seen, (std::vector<std::string>{"9", "end"}));
    });
}

TEST(AsyncStream, TheProducerIsToldWhenTheReaderGoes) {
    auto made = AsyncStream<int>::make();
    // A copy is enough here, since this test ends the stream from the reader's side, however many
    // producers remain.
    auto continuation = made.second;
    std::vector<StreamTermination> told;
    continuation.onTermination([&](StreamTermination why) { told.push_back(why); });
    continuation.yield(1);
    EXPECT_FALSE(continuation.isTerminated());
    { auto reader = std::move(made.first); }
    EXPECT_TRUE(continuation.isTerminated());
    EXPECT_EQ(continuation.yield(2), YieldResult::terminated);
    continuation.finish(); // after the reader went: no second notice
    // Comparing the whole list shows that the handler ran exactly once, although finish was called
    // after the reader went.
    EXPECT_EQ(told, std::vector<StreamTermination>{StreamTermination::readerGone});

    // A handler set after the end is called at once.
    StreamTermination late = StreamTermination::finished;
    // The variable starts as finished, so finding readerGone afterwards proves both that the
    // handler ran and that it was given the original reason.
    continuation.onTermination([&](StreamTermination why) { late = why; });
    EXPECT_EQ(late, StreamTermination::readerGone);
}

TEST(AsyncStream, FinishingTellsTheProducerOnce) {
    auto [stream, continuation] = AsyncStream<int>::make();
    int calls = 0;
    continuation.onTermination([&](StreamTermination why) {
        EXPECT_EQ(why, StreamTermination::finished);
        ++calls;
    });
    continuation.finish();
    // A repeated finish is allowed and does nothing more, so calls stays at 1.
    continuation.finish();
    EXPECT_EQ(calls, 1);
}

TEST(AsyncStream, BoundedBuffersGiveUpValuesByTheirPolicy) {
    struct Case {
        const char* name;
        StreamBuffering buffering;
        std::vector<YieldResult> results; // for yielding 1, 2, 3, 4
        std::vector<std::string> read;
    };
    using enum YieldResult;
    // A result of dropped says that some value was lost, not which one. Keeping the oldest 2, the
    // yield of 3 is itself turned away and 1 and 2 remain. Keeping the newest 2, the same yield
    // pushes out 1, then 4 pushes out 2, which leaves 3 and 4. With room for 0 no value is kept,
    // but the end still arrives.
    const std::vector<Case> cases = {
        {"unbounded",
         StreamBuffering::unbounded(),
         {enqueued, enqueued, enqueued, enqueued},
         {"1", "2", "3", "4", "end"}},
        {"keeping oldest 2",
         StreamBuffering::keepingOldest(2),
         {enqueued, enqueued, dropped, dropped},
         {"1", "2", "end"}},
        {"keeping newest 2",
         StreamBuffering::keepingNewest(2),
         {enqueued, enqueued, dropped, dropped},
         {"3", "4", "end"}},
        {"keeping newest 0",
         StreamBuffering::keepingNewest(0),
         {dropped, dropped, dropped, dropped},
         {"end"}},
    };
    for (const auto& test : cases) {
        // Adds the case's name to a failure message, since all cases share the same checks.
        SCOPED_TRACE(test.name);
        auto [stream, continuation] = AsyncStream<int>::make(test.buffering);
        std::vector<YieldResult> results;
        for (int value = 1; value <= 4; ++value)
            results.push_back(continuation.yield(value));
        // Reading starts only after all four yields and the end, so no reader frees room in
        // between and the results depend on the policy alone.
        continuation.finish();
        EXPECT_EQ(results, test.results);
        EXPECT_EQ(runBlocking([&stream = stream]() { return readAll(stream); }), test.read);
    }
}

TEST(AsyncStream, ACancelledReadLeavesTheStreamUsable) {
    runBlocking([]() -> awaitable<void> {
        auto [stream, continuation] = AsyncStream<int>::make();
        auto reader = Task<std::optional<int>>::start(co_await boost::asio::this_coro::executor,
                                                      [&stream]() { return stream.next(); });
        // The reader must already be waiting in next when it is cancelled, as that is the state
        // under test.
        co_await yieldTimes(3);
        reader.cancel();
        bool cancelled = false;
        try {
            co_await reader.value();
        } catch (const CancellationError&) {
            cancelled = true;
        }
        EXPECT_TRUE(cancelled);
        // Cancelling one read is not the same as the reader going away: the stream object still
        // exists, so producers may go on.
        EXPECT_FALSE(continuation.isTerminated());
        // This value must reach the next read and not be handed to the wait that was cancelled.
        continuation.yield(4);
        continuation.finish();
        auto seen = co_await readAll(stream);
        EXPECT_EQ(seen, (std::vector<std::string>{"4", "end"}));
    });
}

} // namespace
} // namespace tolmo
