// The in-memory server other modules test against: its answers must keep the shapes the IMAP server gives,
// or those tests would pass against behaviour no real server shows.

#include "TolmoIMAP/Connection/IMAPErrors.h"
#include "TolmoIMAP/Server/InMemoryMailServer.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/use_future.hpp>
#include <gtest/gtest.h>

namespace tolmo::imap {
namespace {

using namespace std::chrono_literals;
using Operation = InMemoryMailServer::Operation;

// Fixture with a server of three folders and an event loop that no thread drives: coroutines
// advance only while a test runs the context, so the moment of each step is under the test's
// control.
struct InMemoryMailServerTest : ::testing::Test {
    boost::asio::io_context context;
    std::shared_ptr<InMemoryMailServer> server = std::make_shared<InMemoryMailServer>(context.get_executor());
    const std::chrono::system_clock::time_point march5 =
        std::chrono::sys_days(std::chrono::year(2025) / 3 / 5);

    // Lists is the one folder added with false as its last value, which keeps it out of statuses.
    // The messages take UIDs 1, 2 and 3 in the order added: one second before midnight UTC, at
    // midnight, and at 23:59 that day.
    InMemoryMailServerTest() {
        server->addFolder({"INBOX", "Inbox", "/", FolderRole::inbox, true}, 7);
        server->addFolder({"Work", "Work", "/", std::nullopt, true}, 9);
        server->addFolder({"Lists", "Lists", "/", std::nullopt, false}, 1);
        for (auto arrived : {march5 - 1s, march5, march5 + 23h + 59min})
            server->addMessage("INBOX", {bytesOf("Subject: x\r\n\r\nbody"), {}, arrived, 5, 6, std::nullopt});
    }

    // A context that ran out of work stays stopped, so without restart a second call would return
    // from run at once and get would wait forever. get also rethrows what the coroutine threw,
    // which EXPECT_THROW relies on.
    template <typename T> T run(boost::asio::awaitable<T> operation) {
        auto result = boost::asio::co_spawn(context, std::move(operation), boost::asio::use_future);
        context.restart();
        context.run();
        return result.get();
    }
    template <typename T, typename Body> T inSession(Body body) {
        return run(server->withSessionValue<T>(std::move(body)));
    }
};

TEST_F(InMemoryMailServerTest, StatusesLeaveOutTheFolderSelectedAndThoseThatCannotBe) {
    auto before = inSession<std::map<std::string, FolderStatus>>([](MailServerSession& session) {
        return session.statuses({"INBOX", "Work", "Lists", "Gone"});
    });
    // Four names go in and two come back: Lists cannot be selected and Gone was not added. Neither
    // one makes the call fail.
    EXPECT_EQ(before.size(), 2u);
    EXPECT_EQ(before["INBOX"], (FolderStatus{7, 3, 3, 4, 4}));

    // The selection outlives this session, so the next inSession meets it on the reused
    // connection.
    inSession<FolderStatus>([](MailServerSession& session) { return session.examine("INBOX"); });
    auto after = inSession<std::map<std::string, FolderStatus>>([](MailServerSession& session) {
        return session.statuses({"INBOX", "Work"});
    });
    EXPECT_EQ(after.size(), 1u) << "the pooled connection still has INBOX selected";
    EXPECT_TRUE(after.contains("Work"));
}

TEST_F(InMemoryMailServerTest, SearchSinceTakesTheUTCDay) {
    auto found = inSession<std::vector<std::int64_t>>(
        [&](MailServerSession& session) -> boost::asio::awaitable<std::vector<std::int64_t>> {
            co_await session.examine("INBOX");
            // The search time is 20 hours after UID 2 arrived, yet UID 2 is found, because only
            // the day counts. UID 1, one second before midnight, stays out.
            co_return co_await session.searchUIDs(march5 + 20h);
        });
    EXPECT_EQ(found, (std::vector<std::int64_t>{2, 3}));
}

TEST_F(InMemoryMailServerTest, FlagsChangedSinceAModSeqAndGmailIdsOnlyWhenAnnounced) {
    server->setFlags("INBOX", 2, {.isFlagged = true});
    auto changed = inSession<std::map<std::int64_t, MessageFlags>>(
        [](MailServerSession& session) -> boost::asio::awaitable<std::map<std::int64_t, MessageFlags>> {
            auto examined = co_await session.examine("INBOX");
            // Changes are those above the given value, so one less than the highest takes in the
            // latest change, the flag set on UID 2, and nothing older.
            co_return co_await session.fetchFlagsChangedSince(*examined.highestModSeq - 1);
        });
    EXPECT_EQ(changed, (std::map<std::int64_t, MessageFlags>{{2, {.isFlagged = true}}}));

    for (bool gmail : {false, true}) {
        server->gmailExtensions = gmail;
        auto identities = inSession<std::vector<FetchedIdentity>>([](MailServerSession& session) {
            // UIDs 0 and 99 match no message and are left out silently. The answer is in UID
            // order, not in the order asked, so UID 1 comes first.
            return session.fetchIdentities({3, 1, 0, 99});
        });
        ASSERT_EQ(identities.size(), 2u);
        EXPECT_EQ(identities[0].uid, 1);
        EXPECT_EQ(identities[0].gmailMessageID, gmail ? std::optional<std::uint64_t>(5) : std::nullopt);
    }
}

TEST_F(InMemoryMailServerTest, ALostConnectionFailsTheRestOfItsSessionOnly) {
    server->inject(Operation::searchUIDs, std::make_exception_ptr(IMAPConnectionFailure::broken("reset")));
    auto failing = [](MailServerSession& session) -> boost::asio::awaitable<int> {
        co_await session.examine("INBOX");
        // The injected failure is swallowed here, so the exception expected below can only come
        // from listFolders, which was given no failure of its own.
        try {
            co_await session.searchUIDs(std::nullopt);
        } catch (const IMAPConnectionFailure&) {
        }
        co_await session.listFolders();
        co_return 0;
    };
    EXPECT_THROW(inSession<int>(failing), IMAPConnectionFailure);
    auto listed = inSession<std::vector<ListedFolder>>(
        [](MailServerSession& session) { return session.listFolders(); });
    EXPECT_EQ(listed.size(), 3u);
}

TEST_F(InMemoryMailServerTest, WritesMoveMessagesToNewUIDs) {
    auto moved = run(
        server->withWriterValue<std::map<std::int64_t, std::int64_t>>("INBOX", [](MailServerWriter& writer) {
            return writer.move({1, 3}, "INBOX", "Work");
        }));
    // Work was empty, so its UIDs start at 1: INBOX 1 becomes 1 and INBOX 3 becomes 2. The map
    // goes from old UID to new.
    EXPECT_EQ(moved, (std::map<std::int64_t, std::int64_t>{{1, 1}, {3, 2}}));
    EXPECT_EQ(server->uids("INBOX"), (std::vector<std::int64_t>{2}));
    EXPECT_EQ(server->message("Work", 2).internalDate, march5 + 23h + 59min)
        << "a move keeps the internal date";
}

TEST_F(InMemoryMailServerTest, AnIdleChannelEndsMovedOnAChangeAndWokenWhenAsked) {
    auto channel = run(server->openIdleChannel());
    run(channel->examine("INBOX"));
    // An hour is far beyond the 10 ms the loop is run, so this waker cannot be what ends the idle.
    auto never = []() -> boost::asio::awaitable<void> {
        boost::asio::steady_timer timer(co_await boost::asio::this_coro::executor, 1h);
        co_await timer.async_wait(boost::asio::use_awaitable);
    };
    // Spawned directly, since run would not return before the idle ends, and the change has to
    // come while it waits.
    auto waiting = boost::asio::co_spawn(context, channel->idle(never), boost::asio::use_future);
    context.restart();
    context.run_for(10ms);
    server->setFlags("INBOX", 1, {.isSeen = true});
    context.restart();
    context.run_for(10ms);
    // Checked before get, which would block the test if the idle were still waiting.
    ASSERT_EQ(waiting.wait_for(0s), std::future_status::ready);
    EXPECT_EQ(waiting.get(), IdleEnd::moved);

    auto woken = run(channel->idle([]() -> boost::asio::awaitable<void> { co_return; }));
    EXPECT_EQ(woken, IdleEnd::woken);
    run(channel->close());
}

} // namespace
} // namespace tolmo::imap
