/*
 * Checks how reports about accounts merge into snapshots and which of them reach open streams. The
 * fixture wraps each coroutine call in a plain method that spawns it on the loop and settles the
 * loop before returning, so the tests read as a sequence of steps. Most expectations are about the
 * exact number of snapshots, because one sent without a change is as wrong as one left out.
 */
#include "Loop.h"
#include "TolmoCommon/AccountHealth.h"

#include <gtest/gtest.h>

using namespace tolmo;
using tolmo::testing::Loop;
using Snapshot = AccountHealth::Snapshot;

namespace {

class AccountHealthTest : public ::testing::Test {
protected:
    // Declared before health, which is built from its executor and is destroyed before it.
    Loop loop;
    AccountHealth health{loop.executor()};

    // Opens a stream and keeps every snapshot it delivers in `into`.
    void follow(std::vector<Snapshot>& into) {
        // The coroutine stays waiting in next() after follow returns and keeps a reference to the
        // vector, so the vector must outlive every later report in the test.
        loop.spawn([this, &into]() -> boost::asio::awaitable<void> {
            auto stream = co_await health.snapshots();
            while (auto snapshot = co_await stream.next())
                into.push_back(std::move(*snapshot));
        });
        loop.settle();
    }

    void reach(const AccountReach& reach, std::int64_t account) {
        loop.spawn([this, reach, account]() -> boost::asio::awaitable<void> {
            co_await health.noteReach(reach, account);
        });
        loop.settle();
    }

    void watch(const AccountWatch& watch, std::int64_t account) {
        loop.spawn([this, watch, account]() -> boost::asio::awaitable<void> {
            co_await health.noteWatch(watch, account);
        });
        loop.settle();
    }

    AccountHealthStatus status(std::int64_t account) {
        AccountHealthStatus result;
        // The coroutine writes to a local by reference, so it has to finish while the loop
        // settles, before the result is returned.
        loop.spawn([this, &result, account]() -> boost::asio::awaitable<void> {
            result = co_await health.status(account);
        });
        loop.settle();
        return result;
    }
};

AccountHealthStatus of(AccountReach reach, AccountWatch watch) {
    return {std::move(reach), std::move(watch)};
}

} // namespace

TEST_F(AccountHealthTest, EachReportChangesItsPartAndIsSentWhole) {
    std::vector<Snapshot> seen;
    follow(seen);
    // An account without reports reads as not tried, and asking sends no snapshot: the list below
    // has no entry for this call.
    EXPECT_EQ(status(7), AccountHealthStatus::notTried());

    reach(AccountReach::reached(), 7);
    watch(AccountWatch::watching(), 7);
    EXPECT_EQ(status(7), of(AccountReach::reached(), AccountWatch::watching()));
    watch(AccountWatch::unavailable("The server does not support IDLE."), 9);

    // One starting snapshot and three changes. Each holds the whole map: the watch report for 7
    // keeps its reach, and the report for 9 repeats 7 unchanged.
    std::vector<Snapshot> expected{
        {},
        {{7, of(AccountReach::reached(), AccountWatch::notTried())}},
        {{7, of(AccountReach::reached(), AccountWatch::watching())}},
        {{7, of(AccountReach::reached(), AccountWatch::watching())},
         {9, of(AccountReach::notTried(), AccountWatch::unavailable("The server does not support IDLE."))}},
    };
    EXPECT_EQ(seen, expected);
}

TEST_F(AccountHealthTest, AReportThatChangesNothingSendsNothing) {
    std::vector<Snapshot> seen;
    follow(seen);
    reach(AccountReach::notTried(), 3); // first report, both parts notTried: nothing is stored
    watch(AccountWatch::notTried(), 3);
    reach(AccountReach::failed("The server could not be reached."), 3);
    reach(AccountReach::failed("The server could not be reached."), 3);
    reach(AccountReach::failed("Sign-in failed."), 3);
    watch(AccountWatch::unavailable("No IDLE."), 3);
    watch(AccountWatch::unavailable("No IDLE."), 3);

    // Of the seven reports only three change something: the first failure, the failure with
    // another text and the first unavailable watch. With the empty starting snapshot that makes
    // four. The check is an ASSERT because the indexing below needs all four.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_TRUE(seen[0].empty());
    EXPECT_EQ(seen[1].at(3).reach, AccountReach::failed("The server could not be reached."));
    EXPECT_EQ(seen[2].at(3).reach, AccountReach::failed("Sign-in failed."));
    EXPECT_EQ(seen[3].at(3),
              of(AccountReach::failed("Sign-in failed."), AccountWatch::unavailable("No IDLE.")));
}

TEST_F(AccountHealthTest, ALateStreamStartsFromTheCurrentState) {
    reach(AccountReach::reached(), 1);
    reach(AccountReach::failed("Offline."), 2);
    // Opened after both reports, so they arrive merged in one first snapshot, not one by one.
    std::vector<Snapshot> seen;
    follow(seen);
    Snapshot now{{1, of(AccountReach::reached(), AccountWatch::notTried())},
                 {2, of(AccountReach::failed("Offline."), AccountWatch::notTried())}};
    EXPECT_EQ(seen, std::vector<Snapshot>{now}) << "nothing more until the next change";
    reach(AccountReach::reached(), 2);
    // The starting snapshot and the change to account 2; the stream goes on after its late start.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].at(2).reach, AccountReach::reached());
}

TEST_F(AccountHealthTest, AStreamWhoseReaderHasGoneIsDroppedAndOthersGoOn) {
    std::vector<Snapshot> kept;
    bool gone = false;
    loop.spawn([this, &gone]() -> boost::asio::awaitable<void> {
        auto stream = co_await health.snapshots();
        // Takes the starting snapshot and then lets the coroutine end, so its stream is gone
        // before any report is made.
        co_await stream.next();
        gone = true; // the stream goes with this coroutine
    });
    loop.settle();
    follow(kept);
    // Makes sure the first reader really ended; otherwise the reports below would not exercise a
    // departed stream.
    ASSERT_TRUE(gone);
    reach(AccountReach::reached(), 5);
    reach(AccountReach::failed("Offline."), 5);
    // The empty start and one snapshot for each of the two reports: the departed reader neither
    // blocks the remaining one nor costs it a snapshot.
    EXPECT_EQ(kept.size(), 3u);
}
