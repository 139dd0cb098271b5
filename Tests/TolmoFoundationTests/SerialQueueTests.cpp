/*
 * Checks that queued operations run one at a time, in order, each within a bound of 30 seconds.
 * The operations log their start and end in seconds of a manual clock, so the event list shows
 * both order and timing. Each task is awaited by a watcher coroutine that stores its value or
 * error for the test to inspect. Nothing moves until advance() or settle() is called, and the
 * tests step the clock exactly to the moments when something is due.
 */
#include "Loop.h"
#include "TolmoCommon/SerialQueue.h"
#include "TolmoPlatform/Cancellation.h"
#include "TolmoPlatform/ManualClock.h"

#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/cancellation_signal.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <gtest/gtest.h>
#include <variant>

using namespace tolmo;
using namespace std::chrono_literals;
using tolmo::testing::Loop;
using tolmo::testing::Outcome;

namespace {

// A type of its own, so the test can tell the operation's own error from those of the queue.
struct Refused : std::runtime_error {
    Refused() : std::runtime_error("refused") {}
};

class SerialQueueTest : public ::testing::Test {
protected:
    Loop loop;
    ManualClock clock;
    // Declared after the clock and the loop it is given, so it is destroyed before them.
    SerialQueue queue{30s, clock, loop.executor()};
    std::vector<std::string> events;

    // The first settle lets waiting work start and begin its sleep at the present time; without
    // it, a sleep would be counted from the moment after the jump. The second runs what the jump
    // woke.
    void advance(Clock::Duration duration) {
        loop.settle();
        clock.advance(duration);
        loop.settle();
    }

    // A sleep that no cancellation reaches: an operation that ignores being told to stop.
    boost::asio::awaitable<void> sleepRegardless(Clock::Duration duration) {
        auto executor = co_await boost::asio::this_coro::executor;
        // The sleep runs as a separate coroutine bound to an empty slot, so a cancellation of the
        // caller is not passed on to it.
        auto sleeping =
            boost::asio::co_spawn(executor, clock.sleep(duration),
                                  boost::asio::bind_cancellation_slot(boost::asio::cancellation_slot(),
                                                                      boost::asio::use_awaitable));
        co_await std::move(sleeping);
    }

    // What the task gave, once it ended.
    template <class T> auto watch(Task<T> task) {
        using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;
        // Shared by the coroutine and the test, as either may be finished with it first.
        auto outcome = std::make_shared<Outcome<Stored>>();
        loop.spawn([task, outcome]() -> boost::asio::awaitable<void> {
            try {
                if constexpr (std::is_void_v<T>) {
                    co_await task.value();
                    outcome->value.emplace();
                } else {
                    outcome->value = co_await task.value();
                }
            } catch (...) {
                outcome->error = std::current_exception();
            }
            // Set for a value and an error alike, so a test can tell "still waiting" from "ended".
            outcome->ended = true;
        });
        return outcome;
    }

    // Logs its end only when the sleep completes: a cancelled sleep throws, and the "ended" entry
    // is then missing.
    auto step(std::string name, Clock::Duration duration, int value) {
        return [this, name, duration, value]() -> boost::asio::awaitable<int> {
            events.push_back(name + " started at " + std::to_string(secondsNow()));
            co_await clock.sleep(duration);
            events.push_back(name + " ended at " + std::to_string(secondsNow()));
            co_return value;
        };
    }

    long secondsNow() const {
        return std::chrono::duration_cast<std::chrono::seconds>(clock.now() - start).count();
    }

    Clock::TimePoint start = clock.now();
};

// Rethrowing is the way to learn an exception_ptr's type; types derived from E match too. An
// outcome without an error gives false.
template <class E, class T> bool failedWith(const Outcome<T>& outcome) {
    if (!outcome.error)
        return false;
    try {
        std::rethrow_exception(outcome.error);
    } catch (const E&) {
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

TEST_F(SerialQueueTest, RunsInOrderAndAFailureDoesNotStopTheNext) {
    auto first = watch(queue.enqueue(step("first", 5s, 1)));
    auto second = watch(queue.enqueue([this]() -> boost::asio::awaitable<int> {
        events.push_back("second started at " + std::to_string(secondsNow()));
        co_await clock.sleep(1s);
        throw Refused();
    }));
    auto third = watch(queue.enqueue(step("third", 2s, 3)));
    // One step for each end, because an operation begins its sleep only after the one before has
    // finished: 5, then 5 + 1 = 6, then 6 + 2 = 8.
    advance(5s);
    advance(1s);
    advance(2s);

    EXPECT_EQ(events,
              (std::vector<std::string>{"first started at 0", "first ended at 5", "second started at 5",
                                        "third started at 6", "third ended at 8"}));
    EXPECT_EQ(first->value, 1);
    EXPECT_TRUE(failedWith<Refused>(*second)) << "the operation's own error is passed on";
    EXPECT_EQ(third->value, 3);
}

TEST_F(SerialQueueTest, AnOperationBeyondTheBoundIsStoppedAndNotAnswered) {
    auto slow = watch(queue.enqueue(step("slow", 60s, 1)));
    auto next = watch(queue.enqueue(step("next", 1s, 2)));
    // One second short of the bound, the slow operation must still be running.
    advance(29s);
    EXPECT_FALSE(slow->ended);
    advance(1s);
    // At 30 the sleep of 60 is cancelled, so "slow ended" never appears and the next operation
    // starts in the same step.
    EXPECT_TRUE(failedWith<SerialQueue::NotAnsweredError>(*slow));
    EXPECT_EQ(events, (std::vector<std::string>{"slow started at 0", "next started at 30"}))
        << "the slow operation saw its cancellation and the next one began at the bound";
    advance(1s);
    EXPECT_EQ(next->value, 2);
}

TEST_F(SerialQueueTest, AnOperationThatIgnoresCancellationHoldsUpItsAnswerAndTheNext) {
    auto stubborn = watch(queue.enqueue([this]() -> boost::asio::awaitable<int> {
        co_await sleepRegardless(45s);
        events.push_back("stubborn returned at " + std::to_string(secondsNow()));
        co_return 1;
    }));
    auto next = watch(queue.enqueue(step("next", 0s, 2)));
    // The bound passes while the operation sleeps on until 45. The queue does not start the next
    // one beside it, as two operations would then overlap.
    advance(30s);
    EXPECT_FALSE(stubborn->ended) << "not answered only once it has returned";
    EXPECT_TRUE(events.empty());
    advance(15s);
    EXPECT_TRUE(failedWith<SerialQueue::NotAnsweredError>(*stubborn)) << "its late value is not used";
    EXPECT_EQ(events, (std::vector<std::string>{"stubborn returned at 45", "next started at 45",
                                                "next ended at 45"}));
    // It waited 45 seconds for its turn and is still answered, so the bound does not count time
    // spent in line.
    EXPECT_EQ(next->value, 2);
}

TEST_F(SerialQueueTest, CancellingATaskCancelsItsRunAndKeepsTheOrder) {
    auto first = queue.enqueue(step("first", 10s, 1));
    auto second = queue.enqueue(step("second", 10s, 2));
    auto third = queue.enqueue(step("third", 10s, 3));
    auto firstOutcome = watch(first);
    auto secondOutcome = watch(second);
    auto thirdOutcome = watch(third);
    advance(4s);
    // The running operation ends at 4 and the second is skipped at its turn without starting, so
    // the third runs from 4 to 14.
    first.cancel();
    second.cancel(); // before its turn
    loop.settle();
    EXPECT_TRUE(failedWith<CancellationError>(*firstOutcome)) << "the running operation's sleep saw it";
    EXPECT_TRUE(failedWith<CancellationError>(*secondOutcome));
    advance(10s);
    EXPECT_EQ(events,
              (std::vector<std::string>{"first started at 0", "third started at 4", "third ended at 14"}));
    EXPECT_EQ(thirdOutcome->value, 3);
}

TEST_F(SerialQueueTest, ACancelledTaskWaitsForItsTurn) {
    auto first = watch(queue.enqueue(step("first", 10s, 1)));
    auto second = queue.enqueue(step("second", 1s, 2));
    auto secondOutcome = watch(second);
    auto third = watch(queue.enqueue(step("third", 1s, 3)));
    loop.settle();
    // The first is left running this time, so the cancelled second has to wait behind it until 10
    // before its error is delivered.
    second.cancel();
    advance(5s);
    EXPECT_FALSE(secondOutcome->ended) << "it keeps its place behind the first";
    advance(5s);
    EXPECT_TRUE(failedWith<CancellationError>(*secondOutcome));
    // The third began at 10, right after the skipped second, and its one second is up at 11.
    advance(1s);
    EXPECT_EQ(events, (std::vector<std::string>{"first started at 0", "first ended at 10",
                                                "third started at 10", "third ended at 11"}));
    EXPECT_EQ(first->value, 1);
    EXPECT_EQ(third->value, 3);
}

TEST_F(SerialQueueTest, VoidOperations) {
    int runs = 0;
    // Goes through the void branch of watch(), which has no value to store and marks success by
    // the absence of an error.
    auto done = watch(queue.enqueue([&]() -> boost::asio::awaitable<void> {
        ++runs;
        co_return;
    }));
    loop.settle();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(done->ended);
    EXPECT_FALSE(done->error);
}
