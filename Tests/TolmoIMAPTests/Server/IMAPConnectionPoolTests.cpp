// The pool of two on a manual clock: lending order, the 45-second probe, what a failed body or probe does
// to its connection, closing, and the bounded goodbye of a held connection.

#include "ServerTesting.h"
#include "TolmoIMAP/Server/IMAPConnectionPool.h"
#include "TolmoPlatform/Cancellation.h"
#include "TolmoPlatform/ManualClock.h"
#include "TolmoPlatform/RunBlocking.h"
#include "TolmoPlatform/Task.h"

#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/cancellation_signal.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <gtest/gtest.h>

namespace tolmo::imap {
// GoogleTest finds this by argument-dependent lookup, so it has to stand in the namespace of the
// pool. It makes a failed occupancy comparison readable.
inline void PrintTo(const IMAPConnectionPool::Occupancy& occupancy, std::ostream* out) {
    *out << occupancy.lent << " lent, " << occupancy.idle << " idle";
}
} // namespace tolmo::imap

namespace tolmo::imap::test {
namespace {

namespace asio = boost::asio;
using namespace std::chrono_literals;

// A connection that writes down what is done with it.
struct FakeConnection final : PooledConnection {
    explicit FakeConnection(int number, std::vector<std::string>& events) : number(number), events(events) {}

    // The event is written before the throw, so a failed probe shows up in the record too.
    asio::awaitable<void> noop() override {
        events.push_back("noop " + std::to_string(number));
        if (!answersNoop)
            throw IMAPConnectionFailure::broken("gone");
        co_return;
    }
    // As a held connection judges: a lost connection, or a command cut half-way, is not lent again.
    bool isAlive(const std::exception_ptr& error) const override {
        // A refused command such as "NO nope" leaves the connection usable. A timeout or a
        // cancellation does not, because an answer could still be under way for the next borrower.
        return !isConnectionLoss(error) && !isCancellation(error);
    }
    asio::awaitable<void> close(ConnectionCloseReason reason) override {
        // Indexed by the numeric value of the reason, so the names must stay in the order of the
        // ConnectionCloseReason enumerators.
        static const char* names[] = {"noopFailed", "broken", "goodbye"};
        events.push_back("close " + std::to_string(number) + " " + names[int(reason)]);
        co_return;
    }

    int number;
    // Refers to the fixture's list, so the fixture has to outlive its connections.
    std::vector<std::string>& events;
    bool answersNoop = true;
};

// The pool is declared last and so destroyed first, while the clock and the lists its opener
// writes to still exist. The opener captures this, so a fixture must stay where it was built.
struct PoolFixture {
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::vector<std::string> events;
    // Keeps every connection made, including those the pool has dropped, and lets a test change
    // how one of them answers.
    std::vector<std::shared_ptr<FakeConnection>> opened;
    IMAPConnectionPool pool{[this]() -> asio::awaitable<std::shared_ptr<PooledConnection>> {
                                // Numbers follow the order of opening: the list is empty at first,
                                // so the first connection is 1.
                                auto made = std::make_shared<FakeConnection>(int(opened.size()) + 1, events);
                                opened.push_back(made);
                                events.push_back("open " + std::to_string(made->number));
                                co_return made;
                            },
                            clock};

    // A lease whose body records its connection and returns once `done` is kept.
    asio::awaitable<void> lease(std::string name, Promise<void> done) {
        co_await pool.lease([&](std::shared_ptr<PooledConnection> connection) -> asio::awaitable<void> {
            events.push_back(name + " on " +
                             std::to_string(static_cast<FakeConnection&>(*connection).number));
            // The connection stays lent until the promise is resolved. With one that never is,
            // only a cancellation ends the lease.
            co_await done.value();
        });
    }

    // Starts the lease without waiting for it. Name and promise are copied into the task, as the
    // caller's arguments are gone before it ends. Tests call settle() afterwards so that the lease
    // reaches the pool before the next step.
    Task<void> hold(asio::io_context& context, std::string name, Promise<void> done) {
        return Task<void>::start(context.get_executor(), [this, name, done]() { return lease(name, done); });
    }

    // The promise is resolved beforehand, so the body returns at once and the connection goes
    // straight back to the pool.
    asio::awaitable<void> use(std::string name) {
        Promise<void> done;
        done.resolve();
        co_await lease(std::move(name), done);
    }
};

TEST(IMAPConnectionPool, twoAreLentAtOnceAndTheOthersWaitInArrivalOrder) {
    asio::io_context context;
    PoolFixture fixture;
    runBlocking(context, [&]() -> asio::awaitable<void> {
        Promise<void> first, second, third, fourth;
        auto a = fixture.hold(context, "a", first);
        auto b = fixture.hold(context, "b", second);
        co_await settle();
        // c and d are started with a settle() between them, which fixes the order in which they
        // join the queue.
        auto c = fixture.hold(context, "c", third);
        co_await settle();
        auto d = fixture.hold(context, "d", fourth);
        co_await settle();
        // Frees connection 1 while b still holds 2, so c, the first in line, must get 1.
        first.resolve();
        co_await a.value();
        co_await settle();
        // Ending c before b frees connection 1 again, so d runs on 1 as well. Resolving second
        // earlier could have handed it connection 2.
        third.resolve();
        co_await c.value();
        co_await settle();
        second.resolve();
        fourth.resolve();
        co_await b.value();
        co_await d.value();
    });
    EXPECT_EQ(fixture.events,
              (std::vector<std::string>{"open 1", "a on 1", "open 2", "b on 2", "c on 1", "d on 1"}));
}

TEST(IMAPConnectionPool, aConnectionIdleFor45SecondsOnTheMonotonicClockAnswersNoopFirst) {
    asio::io_context context;
    PoolFixture fixture;
    runBlocking(context, [&]() -> asio::awaitable<void> {
        co_await fixture.use("a");
        // Just under the limit: b gets connection 1 without a probe.
        fixture.clock->advance(44900ms);
        co_await fixture.use("b");
        // Idle time counts from the last hand-back, and exactly 45 seconds is already enough for a
        // NOOP before c.
        fixture.clock->advance(45s);
        co_await fixture.use("c");
        fixture.clock->advance(45s);
        // The next probe fails, so the pool closes connection 1 and opens 2. The borrower d sees
        // nothing of that failure.
        fixture.opened[0]->answersNoop = false;
        co_await fixture.use("d");
    });
    EXPECT_EQ(fixture.events, (std::vector<std::string>{"open 1", "a on 1", "b on 1", "noop 1", "c on 1",
                                                        "noop 1", "close 1 noopFailed", "open 2", "d on 2"}));
}

TEST(IMAPConnectionPool, aBodyThatLostItsConnectionHasItReplacedAndARefusalKeepsIt) {
    asio::io_context context;
    PoolFixture fixture;
    std::vector<std::exception_ptr> failures;
    // The order matters. The refusal comes first and leaves connection 1 in the pool, and the
    // timeout then strikes that same connection, which is why the record shows a single "open 1"
    // before the close.
    const std::vector<std::exception_ptr> errors{
        std::make_exception_ptr(IMAPSessionError::commandFailed("NO nope")),
        std::make_exception_ptr(IMAPConnectionFailure::timedOut())};
    runBlocking(context, [&]() -> asio::awaitable<void> {
        for (auto error : errors) {
            try {
                co_await fixture.pool.lease(
                    [error](std::shared_ptr<PooledConnection>) -> asio::awaitable<void> {
                        std::rethrow_exception(error);
                        // Never reached, but without it the lambda would be no coroutine and would
                        // throw when called instead of when awaited.
                        co_return;
                    });
            } catch (...) {
                failures.push_back(std::current_exception());
            }
        }
        co_await fixture.use("after");
    });
    EXPECT_EQ(fixture.events, (std::vector<std::string>{"open 1", "close 1 broken", "open 2", "after on 2"}));
    ASSERT_EQ(failures.size(), 2u);
    // The borrower receives its own error unchanged, whether or not the connection survived it.
    EXPECT_EQ(errorAs<IMAPSessionError>(failures[0]), IMAPSessionError::commandFailed("NO nope"));
    EXPECT_EQ(errorAs<IMAPConnectionFailure>(failures[1]), IMAPConnectionFailure::timedOut());
}

TEST(IMAPConnectionPool, aCancelledWaiterGivesUpItsPlace) {
    asio::io_context context;
    PoolFixture fixture;
    std::exception_ptr cancelled;
    runBlocking(context, [&]() -> asio::awaitable<void> {
        Promise<void> first, second, never, last;
        auto a = fixture.hold(context, "a", first);
        auto b = fixture.hold(context, "b", second);
        co_await settle();
        // Queued ahead of d, so d can only get a connection if this waiter really leaves the line.
        auto gone = fixture.hold(context, "gone", never);
        co_await settle();
        auto d = fixture.hold(context, "d", last);
        co_await settle();
        gone.cancel();
        try {
            co_await gone.value();
        } catch (...) {
            cancelled = std::current_exception();
        }
        // Resolved before second, so connection 1 comes free first and goes to d. The promise last
        // is already resolved by the time d starts, so d returns at once.
        first.resolve();
        last.resolve();
        second.resolve();
        co_await a.value();
        co_await d.value();
        co_await b.value();
    });
    EXPECT_TRUE(isCancellation(cancelled));
    // "gone" appears nowhere because its body never ran, and no third connection was opened for
    // it.
    EXPECT_EQ(fixture.events, (std::vector<std::string>{"open 1", "a on 1", "open 2", "b on 2", "d on 1"}));
}

// A bound cuts a borrower through Asio's own cancellation, under which every co_await of the cut coroutine
// throws before it runs: the hand-back must not be one of those.
TEST(IMAPConnectionPool, leasesCutByACancellationGiveTheirSlotsBackAndTheirConnectionsAreReplaced) {
    asio::io_context context;
    PoolFixture fixture;
    std::vector<std::exception_ptr> cut;
    std::vector<IMAPConnectionPool::Occupancy> whileCut;
    runBlocking(context, [&]() -> asio::awaitable<void> {
        auto executor = co_await asio::this_coro::executor;
        // Runs twice because the pool lends two: if each cut lease kept its slot, nothing would be
        // left for the borrowers that follow.
        for (const char* name : {"first", "second"}) {
            asio::cancellation_signal signal;
            Promise<void> never, ended;
            auto cutShort = [&fixture, name, never]() { return fixture.lease(name, never); };
            // Spawned directly on Asio, not through Task, so that the signal reaches the coroutine
            // through its cancellation slot. The completion handler stores the error and resolves
            // ended.
            asio::co_spawn(executor, cutShort(),
                           asio::bind_cancellation_slot(signal.slot(), [&cut, ended](std::exception_ptr error) {
                               cut.push_back(error);
                               ended.resolve();
                           }));
            // Lets the borrower get into its body, so the cancellation hits a lent connection and
            // not a waiting lease.
            co_await settle();
            whileCut.push_back(fixture.pool.occupancy());
            signal.emit(asio::cancellation_type::terminal);
            // Keeps the signal alive until the cut coroutine has completed, since both belong to
            // this turn of the loop.
            co_await ended.value();
        }
        // Two borrowers at once show that both slots came back. With one lost, the second would
        // wait and the occupancy would read one lent.
        Promise<void> third, fourth;
        auto a = fixture.hold(context, "third", third);
        auto b = fixture.hold(context, "fourth", fourth);
        co_await settle();
        whileCut.push_back(fixture.pool.occupancy());
        third.resolve();
        fourth.resolve();
        co_await a.value();
        co_await b.value();
    });
    ASSERT_EQ(cut.size(), 2u);
    for (const auto& error : cut)
        EXPECT_TRUE(isCancellation(error));
    // One lent during each cut lease, then two. The second entry is {1, 0} and not {2, 0} because
    // the first slot had already been returned.
    EXPECT_EQ(whileCut, (std::vector<IMAPConnectionPool::Occupancy>{{1, 0}, {1, 0}, {2, 0}}));
    EXPECT_EQ(fixture.pool.occupancy(), (IMAPConnectionPool::Occupancy{0, 2}));
    EXPECT_EQ(fixture.events,
              (std::vector<std::string>{"open 1", "first on 1", "close 1 broken", "open 2", "second on 2",
                                        "close 2 broken", "open 3", "third on 3", "open 4", "fourth on 4"}));
}

TEST(IMAPConnectionPool, closingFailsTheWaitersAndLetsTheRunningLeasesFinish) {
    asio::io_context context;
    // The second fixture covers the other case, a pool closed while its connection is idle.
    PoolFixture fixture, idle;
    std::exception_ptr waited, later;
    runBlocking(context, [&]() -> asio::awaitable<void> {
        Promise<void> first, second, never;
        auto a = fixture.hold(context, "a", first);
        auto b = fixture.hold(context, "b", second);
        co_await settle();
        auto c = fixture.hold(context, "c", never);
        co_await settle();
        // Returns although a and b still hold their connections. The waiter c fails with closed,
        // and each lent connection gets its goodbye when its lease ends.
        co_await fixture.pool.close();
        try {
            co_await c.value();
        } catch (...) {
            waited = std::current_exception();
        }
        first.resolve();
        co_await a.value();
        second.resolve();
        co_await b.value();
        try {
            // A lease asked for after closing is refused without opening anything, so "late"
            // leaves no event.
            co_await fixture.use("late");
        } catch (...) {
            later = std::current_exception();
        }
        // Closing again adds no events: both connections have had their goodbye.
        co_await fixture.pool.close();

        co_await idle.use("x");
        co_await idle.pool.close();
    });
    EXPECT_EQ(errorAs<IMAPSessionError>(waited), IMAPSessionError::closed());
    EXPECT_EQ(errorAs<IMAPSessionError>(later), IMAPSessionError::closed());
    EXPECT_EQ(fixture.events, (std::vector<std::string>{"open 1", "a on 1", "open 2", "b on 2",
                                                        "close 1 goodbye", "close 2 goodbye"}));
    EXPECT_EQ(idle.events, (std::vector<std::string>{"open 1", "x on 1", "close 1 goodbye"}));
}

TEST(HeldIMAPConnection, aServerSilentAtLogoutIsLeftAfterFiveSeconds) {
    auto clock = std::make_shared<ManualClock>();
    auto run = playHeld(
        {"C: A1 LOGOUT", "Z"}, {},
        [&](std::shared_ptr<HeldIMAPConnection> held) -> asio::awaitable<void> {
            auto executor = co_await asio::this_coro::executor;
            auto closing = Task<void>::start(executor, [held]() { return held->close(ConnectionCloseReason::goodbye); });
            // Time may only move once the sleeps are registered on the manual clock, otherwise the
            // advance would pass before the limit had started to count.
            co_await settleUntil([&] { return clock->sleeperCount() >= 2; });
            // At 4.9 seconds the close must still be waiting. The further 100 ms make exactly
            // five, and it finishes.
            clock->advance(4900ms);
            co_await settle();
            EXPECT_FALSE(closing.isFinished());
            clock->advance(100ms);
            co_await closing.value();
            // Even with no error to judge, a connection that has been closed must not count as
            // usable.
            EXPECT_FALSE(held->isAlive(nullptr));
        },
        clock);
    EXPECT_EQ(run.error, nullptr) << testing::PrintToString(run.transcript);
}

} // namespace
} // namespace tolmo::imap::test
