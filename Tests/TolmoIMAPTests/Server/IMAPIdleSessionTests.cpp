// The watch of one folder over a channel that plays its part, on a manual clock: the order of reports,
// the 28-minute renewal, failures that end the watch, and stopping in and out of time.

#include "../Connection/ConnectionTesting.h"
#include "TolmoIMAP/Server/IMAPIdleSession.h"
#include "TolmoPlatform/ManualClock.h"
#include "TolmoPlatform/RunBlocking.h"
#include "TolmoShared/Overloaded.h"

#include <boost/asio/io_context.hpp>
#include <deque>
#include <gtest/gtest.h>

namespace tolmo::imap::test {
namespace {

namespace asio = boost::asio;
using Lines = std::vector<std::string>;
using namespace std::chrono_literals;

// What the channel does in each period, in turn; after the last it waits for its wake.
enum class Plan { moved, waitForWake, fail, ignoreWake };

// Plays the server side of the watch. It logs into the list that the reports also go to, so one
// sequence shows how calls and reports interleave. Both members are references into the Watch: the
// log outlives a closed channel, and the Watch must outlive the channel.
struct FakeChannel final : IdleChannel {
    FakeChannel(Lines& events, std::deque<Plan>& plans) : events(events), plans(plans) {}

    asio::awaitable<void> examine(std::string path) override {
        events.push_back("examine " + path);
        co_return;
    }
    asio::awaitable<IdleEnd> idle(std::function<asio::awaitable<void>()> wake) override {
        events.push_back("idle");
        // The plan is taken off the queue before it is acted on, so a period that throws or hangs
        // has used up its plan too. An empty queue means waiting for the wake, which lets a test
        // list just the periods it cares about.
        auto plan = plans.empty() ? Plan::waitForWake : plans.front();
        if (!plans.empty())
            plans.pop_front();
        switch (plan) {
        case Plan::moved:
            co_return IdleEnd::moved;
        case Plan::fail:
            throw IMAPConnectionFailure::closed();
        case Plan::ignoreWake:
            // Nobody fulfils this promise and the wake is not awaited, so the period can end only
            // by being cancelled from outside.
            co_await Promise<void>().value(); // a server that never answers DONE
            co_return IdleEnd::woken;
        case Plan::waitForWake:
            break;
        }
        // The wake belongs to the session: it returns when the period is due for renewal or when
        // the watch is being stopped. The fake cannot tell which and answers woken for both.
        co_await wake();
        co_return IdleEnd::woken;
    }
    asio::awaitable<void> close() override {
        events.push_back("close");
        co_return;
    }

    Lines& events;
    std::deque<Plan>& plans;
};

// One session with all it needs. The member order matters: the session comes last because its
// initialiser uses the clock and the executor of the context, and its lambdas reach events, plans
// and opens through this. A Watch must therefore stay where it was built.
struct Watch {
    asio::io_context context;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    Lines events;
    std::deque<Plan> plans;
    bool opens = true;
    std::shared_ptr<IMAPIdleSession> session = IMAPIdleSession::make(
        "INBOX",
        [this]() -> asio::awaitable<std::unique_ptr<IdleChannel>> {
            // The attempt is logged before it can fail, so a refused opening still leaves "open"
            // in the list.
            events.push_back("open");
            if (!opens)
                throw IMAPSessionError::idleUnavailable();
            co_return std::make_unique<FakeChannel>(events, plans);
        },
        clock,
        [this](IdleReport report) -> asio::awaitable<void> {
            // The two spellings of the end let one comparison of the event list also check whether
            // an error was reported.
            std::visit(Overloaded{[&](const IdleReport::Ended& ended) {
                                      events.push_back(ended.error ? "ended with an error" : "ended");
                                  },
                                  [&](const IdleReport::Watching&) { events.push_back("watching"); },
                                  [&](const IdleReport::Moved&) { events.push_back("moved"); }},
                       report.kind);
            co_return;
        },
        context.get_executor());

    // Waits for a total since the Watch was made, not for that many new events. After a plain
    // start, 4 means open, examine, watching and the first idle.
    asio::awaitable<void> until(std::size_t count) {
        co_await settleUntil([&] { return events.size() >= count; });
    }
};

TEST(IMAPIdleSession, aWatchReportsWatchingThenEndsOnceWhenStopped) {
    Watch watch;
    bool stopped = false, again = false;
    runBlocking(watch.context, [&]() -> asio::awaitable<void> {
        watch.session->start();
        // A second start must not open a second channel; the single "open" in the expected list
        // shows it.
        watch.session->start();
        co_await watch.until(4);
        stopped = co_await watch.session->stop();
        // A stopped session does not start again, and a second stop still answers true without a
        // second "ended".
        watch.session->start();
        again = co_await watch.session->stop();
    });
    EXPECT_TRUE(stopped);
    EXPECT_TRUE(again);
    EXPECT_EQ(watch.events, (Lines{"open", "examine INBOX", "watching", "idle", "close", "ended"}));
}

TEST(IMAPIdleSession, aSessionStoppedBeforeItStartedReportsNothing) {
    Watch watch;
    bool stopped = false;
    runBlocking(watch.context, [&]() -> asio::awaitable<void> {
        stopped = co_await watch.session->stop();
        watch.session->start();
        // Gives a loop that was started after all the chance to log something before the list is
        // checked for being empty.
        co_await settle();
    });
    EXPECT_TRUE(stopped);
    EXPECT_TRUE(watch.events.empty());
}

TEST(IMAPIdleSession, aQuietPeriodIsRenewedAfter28MinutesAndAChangeIsReportedBeforeTheNextIdle) {
    Watch watch;
    // The first period waits to be renewed, the second ends with a change, and the third finds the
    // queue empty and waits until stop.
    watch.plans = {Plan::waitForWake, Plan::moved};
    runBlocking(watch.context, [&]() -> asio::awaitable<void> {
        watch.session->start();
        co_await watch.until(4);
        // "idle" is logged before the wake is awaited, so four events do not yet prove that the
        // sleep has begun. Advancing the clock earlier could miss the sleeper.
        co_await settleUntil([&] { return watch.clock->sleeperCount() > 0; });
        // 28 minutes are 1680 seconds. At 1679 nothing may happen; one second more renews the
        // period, which adds idle, moved and idle and brings the count from 4 to 7.
        watch.clock->advance(1679s);
        co_await settle();
        EXPECT_EQ(watch.events.size(), 4u);
        watch.clock->advance(1s);
        co_await watch.until(7);
        co_await watch.session->stop();
    });
    EXPECT_EQ(watch.events, (Lines{"open", "examine INBOX", "watching", "idle", "idle", "moved", "idle",
                                   "close", "ended"}));
}

TEST(IMAPIdleSession, theFirstFailureEndsTheWatchWithItsError) {
    // The first watch fails inside a period, with a channel open that must be closed before the
    // end is reported. The second fails while opening, so it has neither "watching" nor "close".
    Watch failing, unavailable;
    failing.plans = {Plan::fail};
    unavailable.opens = false;
    for (Watch* watch : {&failing, &unavailable})
        runBlocking(watch->context, [&]() -> asio::awaitable<void> {
            watch->session->start();
            // Nobody calls stop here: the failure alone must end the watch. Matching the prefix
            // accepts both spellings, so an end without its error shows up in the comparison below
            // instead of as endless waiting.
            co_await settleUntil(
                [&] { return !watch->events.empty() && watch->events.back().starts_with("ended"); });
        });
    EXPECT_EQ(failing.events,
              (Lines{"open", "examine INBOX", "watching", "idle", "close", "ended with an error"}));
    EXPECT_EQ(unavailable.events, (Lines{"open", "ended with an error"}));
}

TEST(IMAPIdleSession, aLoopThatDoesNotStopWithinFiveSecondsIsCancelled) {
    Watch watch;
    watch.plans = {Plan::ignoreWake};
    // Empty until stop returns, so a stop that never came back is not confused with one that
    // answered false.
    std::optional<bool> stopped;
    runBlocking(watch.context, [&]() -> asio::awaitable<void> {
        watch.session->start();
        co_await watch.until(4);
        // stop waits on the manual clock, so it has to run beside the test; awaiting it here would
        // leave nobody to advance the time.
        auto stopping = Task<void>::start(watch.context.get_executor(), [&]() -> asio::awaitable<void> {
            stopped = co_await watch.session->stop();
        });
        co_await settleUntil([&] { return watch.clock->sleeperCount() > 0; });
        watch.clock->advance(5s);
        co_await stopping.value();
    });
    // False says that the loop had to be cancelled. The channel is closed and a plain "ended"
    // reported all the same.
    EXPECT_EQ(stopped, false);
    EXPECT_EQ(watch.events, (Lines{"open", "examine INBOX", "watching", "idle", "close", "ended"}));
}

} // namespace
} // namespace tolmo::imap::test
