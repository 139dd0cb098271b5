// The account's server against a real Dovecot over TLS (scripts/dovecot-test-server) laid out like Gmail:
// special-use folders, labels holding copies, an All Mail folder over them, and names that need quoting
// and modified UTF-7. What is fetched must be the bytes that were stored.

#include "GmailLikeDovecot.h"
#include "ServerTesting.h"
#include "TolmoIMAP/Server/IMAPIdleChannel.h"
#include "TolmoIMAP/Server/IMAPMailServer.h"
#include "TolmoPlatform/RunBlocking.h"
#include "TolmoPlatform/SystemClock.h"
#include "TolmoPlatform/Task.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/this_coro.hpp>
#include <gtest/gtest.h>

namespace tolmo::imap::test {
namespace {

namespace asio = boost::asio;
using namespace std::chrono_literals;
using UIDs = std::vector<std::int64_t>;

// Started once for the whole suite over TLS; it stops itself when this process ends. 0 when it did not start.

std::chrono::system_clock::time_point utc(int year, unsigned month, unsigned day) {
    // Lands on noon UTC of the given day, so utc(2024, 1, 10) is 2024-01-10 12:00:00. The calendar
    // day then stays the same under a time zone offset of less than twelve hours, which matters
    // for a search by date.
    return std::chrono::sys_days(std::chrono::year(year) / month / day) + 12h;
}

Bytes message(std::string_view subject, std::string_view body) {
    return bytesOf("From: Ann <ann@example.com>\r\nTo: bob@example.com\r\nSubject: " + std::string(subject) +
                   "\r\nMessage-ID: <" + std::string(subject) + "@example.com>\r\n\r\n" + std::string(body));
}

// Cuts just after the blank line, and the 4 keeps that CR LF CR LF in the result. The input must
// contain one, as everything built by message() does.
Bytes headerOf(const Bytes& whole) {
    const std::string text = textOf(whole);
    return bytesOf(text.substr(0, text.find("\r\n\r\n") + 4));
}

// This is the name as it travels on the wire, in modified UTF-7: &APw- is ü, &AOQ- is ä and &- is
// a plain ampersand. The quotes inside it must also be escaped when the name is sent as a quoted
// string.
const std::string oddLabel = "Labels/Entw&APw-rfe &- \"Pl&AOQ-ne\"";
// Holds a single backslash once C++ has read the literal. An IMAP quoted string needs it escaped
// again.
const std::string backslashLabel = "Labels/Back\\slash";
const std::vector<std::string> oddNames{oddLabel, backslashLabel};

class DovecotMailServer : public ::testing::Test {
protected:
    // GTEST_SKIP returns from SetUp and keeps the test body from running, so no test sees a null
    // server.
    void SetUp() override {
        if (gmailLikeDovecotPort() == 0)
            GTEST_SKIP() << "scripts/dovecot-test-server did not start";
        server = gmailLikeMailServer();
    }
    // Runs after a skipped SetUp too, when server is still null. Closing is awaited on the loop
    // the connections live on.
    void TearDown() override {
        if (server)
            runBlocking(context, [&]() -> asio::awaitable<void> { co_await server->close(); });
    }

    // One loop for the whole test: the pool keeps its connections on it between leases.
    asio::io_context context;
    // Declared after context so that it is destroyed first, while the loop its connections use
    // still exists.
    std::unique_ptr<IMAPMailServer> server;
};

TEST_F(DovecotMailServer, foldersListWithTheirRolesAndEveryNameIsSentBackAsListed) {
    // Results are gathered in locals and mostly checked after the loop has run. The ASSERT macros
    // contain a plain return, which a coroutine does not allow, so inside one only EXPECT can be
    // used.
    std::vector<ListedFolder> folders;
    std::map<std::string, FolderStatus> statuses;
    std::map<std::string, std::optional<std::int64_t>> selected;
    runBlocking(context, [&]() -> asio::awaitable<void> {
        co_await server->withSession([&](MailServerSession& session) -> asio::awaitable<void> {
            folders = co_await session.listFolders();
            std::vector<std::string> paths;
            // A listed name may be a mere parent that cannot be opened, so only selectable paths
            // are asked for their status.
            for (const auto& folder : folders)
                if (folder.isSelectable)
                    paths.push_back(folder.path);
            statuses = co_await session.statuses(paths);
            // Sends each odd name back exactly as the constant spells it. A name quoted or encoded
            // wrongly would not open the folder.
            for (const auto& path : oddNames)
                EXPECT_GT((co_await session.examine(path)).uidValidity, 0);
        });
        // The same names go through the writer's path as well, and the UIDVALIDITY it reports is
        // kept for comparison with the status answer below.
        for (const auto& path : oddNames)
            co_await server->withWriter(path, [&](MailServerWriter& writer) -> asio::awaitable<void> {
                selected[path] = writer.uidValidity();
                // Nothing is awaited here, so this co_return is what makes the lambda a coroutine.
                co_return;
            });
    });
    std::map<std::string, std::pair<std::string, std::optional<FolderRole>>> shown;
    for (const auto& folder : folders)
        shown[folder.path] = {folder.name, folder.role};
    using Shown = std::pair<std::string, std::optional<FolderRole>>;
    // Indexing a path that was not listed inserts an empty name without a role, so a missing
    // folder fails the comparison.
    EXPECT_EQ(shown["INBOX"], (Shown{"Inbox", FolderRole::inbox}));
    EXPECT_EQ(shown["Drafts"], (Shown{"Drafts", FolderRole::drafts}));
    EXPECT_EQ(shown["Sent"], (Shown{"Sent", FolderRole::sent}));
    EXPECT_EQ(shown["Trash"], (Shown{"Trash", FolderRole::trash}));
    EXPECT_EQ(shown["Spam"], (Shown{"Spam", FolderRole::junk}));
    EXPECT_EQ(shown["[Gmail]/All Mail"], (Shown{"All Mail", FolderRole::allMail}));
    // The path stays encoded as the key, while the shown name is its last component decoded:
    // "Labels/" is dropped and the umlauts, ampersand and quotes appear. An ordinary label has no
    // role.
    EXPECT_EQ(shown[oddLabel], (Shown{"Entwürfe & \"Pläne\"", std::nullopt}));
    EXPECT_EQ(shown[backslashLabel], (Shown{"Back\\slash", std::nullopt}));
    // Checks both directions: a selectable folder must have a status, and one that is not
    // selectable must have none.
    for (const auto& folder : folders)
        EXPECT_EQ(statuses.contains(folder.path), folder.isSelectable) << folder.path;
    EXPECT_EQ(selected[oddLabel], statuses[oddLabel].uidValidity);
    EXPECT_EQ(selected[backslashLabel], statuses[backslashLabel].uidValidity);
}

TEST_F(DovecotMailServer, appendedMessagesComeBackByteForByteAndTheirFlagsChange) {
    const Bytes early = message("early", "written in winter\r\n"),
                late = message("late", "written in spring\r\n");
    std::optional<std::int64_t> earlyUID, lateUID, labelCopy, inboxValidity;
    runBlocking(context, [&]() -> asio::awaitable<void> {
        co_await server->withWriter("INBOX", [&](MailServerWriter& writer) -> asio::awaitable<void> {
            inboxValidity = writer.uidValidity();
            // The first flag is seen and the second flagged, as the changes further down show:
            // clearing seen on this message leaves {}, and flagging the other gives {false, true,
            // false}.
            earlyUID = co_await writer.append(early, "INBOX", {true, false, false}, utc(2024, 1, 10));
            lateUID = co_await writer.append(late, "INBOX", {}, utc(2025, 3, 6));
            // The label's copy: no UID comes back for a folder other than the writer's.
            labelCopy =
                co_await writer.append(early, "Labels/Reisen", {true, false, false}, utc(2024, 1, 10));
        });
    });
    // Stops here if either UID is missing, since the coroutines below dereference both.
    ASSERT_TRUE(earlyUID && lateUID);
    EXPECT_EQ(labelCopy, std::nullopt);

    FolderStatus examined, allMail;
    UIDs all, since;
    std::vector<FetchedMessage> headers;
    std::vector<FetchedIdentity> identities;
    std::optional<Bytes> body;
    runBlocking(context, [&]() -> asio::awaitable<void> {
        co_await server->withSession([&](MailServerSession& session) -> asio::awaitable<void> {
            // The searches and fetches that follow work on the folder examined last, so this has
            // to come first.
            examined = co_await session.examine("INBOX");
            all = co_await session.searchUIDs(std::nullopt);
            // The first of March 2025 lies between the two stored dates, 10 January 2024 and 6
            // March 2025, so only the later message may match.
            since = co_await session.searchUIDs(utc(2025, 3, 1));
            headers = co_await session.fetchHeaders(uidList(*earlyUID, *lateUID));
            identities = co_await session.fetchIdentities(uidList(*earlyUID));
            body = co_await session.fetchBody(*lateUID);
            // Examined last because it replaces INBOX as the session's folder.
            allMail = co_await session.examine("[Gmail]/All Mail");
        });
    });
    EXPECT_EQ(examined.uidValidity, inboxValidity);
    // The value is the baseline for the flag query below. It was read before the flags change, so
    // both changes count as newer.
    ASSERT_TRUE(examined.highestModSeq);
    // Looks for the UIDs instead of comparing whole lists, because the Dovecot is shared by the
    // process and INBOX may hold other messages.
    EXPECT_TRUE(std::find(all.begin(), all.end(), *earlyUID) != all.end());
    EXPECT_TRUE(std::find(since.begin(), since.end(), *lateUID) != since.end());
    EXPECT_TRUE(std::find(since.begin(), since.end(), *earlyUID) == since.end());
    ASSERT_EQ(headers.size(), 2u);
    EXPECT_EQ(headers[0].uid, *earlyUID);
    EXPECT_EQ(headers[0].header, headerOf(early));
    // The size is that of the whole message, although only its header was fetched.
    EXPECT_EQ(headers[0].size, std::int64_t(early.size()));
    EXPECT_EQ(headers[0].receivedAt, utc(2024, 1, 10));
    EXPECT_EQ(headers[0].flags, (MessageFlags{true, false, false}));
    EXPECT_TRUE(headers[0].shape);
    EXPECT_EQ(headers[1].header, headerOf(late));
    EXPECT_EQ(identities,
              (std::vector<FetchedIdentity>{{*earlyUID, {true, false, false}, std::nullopt, std::nullopt}}));
    EXPECT_EQ(body, late);
    EXPECT_GE(allMail.messageCount, 3); // the inbox's two and the label's copy

    std::map<std::int64_t, MessageFlags> changed, ranged;
    runBlocking(context, [&]() -> asio::awaitable<void> {
        co_await server->withWriter("INBOX", [&](MailServerWriter& writer) -> asio::awaitable<void> {
            co_await writer.setFlag(MessageFlag::flagged, true, uidList(*lateUID), "INBOX");
            co_await writer.setFlag(MessageFlag::seen, false, uidList(*earlyUID), "INBOX");
        });
        co_await server->withSession([&](MailServerSession& session) -> asio::awaitable<void> {
            // Needed again, since this is a new session and the previous one ended on All Mail.
            co_await session.examine("INBOX");
            changed = co_await session.fetchFlagsChangedSince(*examined.highestModSeq);
            ranged = co_await session.fetchFlagsIn(*earlyUID, *lateUID);
        });
    });
    // The early message started as seen and lost it, leaving no flags. The late one started with
    // none and gained flagged.
    EXPECT_EQ(changed,
              (std::map<std::int64_t, MessageFlags>{{*earlyUID, {}}, {*lateUID, {false, true, false}}}));
    // The range from one UID to the other holds just these two, as they were appended one after
    // the other, so both queries must agree.
    EXPECT_EQ(ranged, changed);
}

TEST_F(DovecotMailServer, aMovedMessageKeepsItsBytesUnderTheNewUIDTheServerReported) {
    const Bytes moving = message("moving", "to the bin\r\n");
    std::map<std::int64_t, std::int64_t> moved;
    std::optional<std::int64_t> uid;
    UIDs stillHeld;
    std::optional<Bytes> inTrash;
    runBlocking(context, [&]() -> asio::awaitable<void> {
        co_await server->withWriter("Projects", [&](MailServerWriter& writer) -> asio::awaitable<void> {
            uid = co_await writer.append(moving, "Projects", {}, utc(2025, 1, 2));
            // The result maps each old UID to the one the message received in Trash.
            moved = co_await writer.move(uidList(*uid), "Projects", "Trash");
            // Asks which of the given UIDs the folder still has. An empty answer shows that the
            // source copy is gone and the message was not just copied.
            stillHeld = co_await writer.heldUIDs(uidList(*uid));
        });
        co_await server->withSession([&](MailServerSession& session) -> asio::awaitable<void> {
            co_await session.examine("Trash");
            // at() throws if the server's new UID was not reported, so the test fails there
            // instead of fetching some other message.
            inTrash = co_await session.fetchBody(moved.at(*uid));
        });
    });
    EXPECT_EQ(moved.size(), 1u);
    EXPECT_TRUE(stillHeld.empty());
    EXPECT_EQ(inTrash, moving);
}

// A large body reaches its sink in pieces as the connection reads them, never as one piece of its size.
TEST_F(DovecotMailServer, aLargeBodyStreamsIntoItsSinkInReadSizedPieces) {
    std::string body;
    while (body.size() < 4 * 1024 * 1024)
        body += "A line of a long report, one of many thousands, each ending in CR LF.\r\n";
    const Bytes large = message("large", body);
    // Rebuilds the body while recording how it arrived. begin() empties the text, so only what
    // follows it is compared, and keep() notes the UID the body was finished under.
    struct Pieces : BodySink {
        std::string bytes;
        std::size_t count = 0;
        std::size_t largest = 0;
        std::optional<std::int64_t> kept;
        void begin() override { bytes.clear(); }
        void append(std::span<const std::uint8_t> piece) override {
            bytes.append(reinterpret_cast<const char*>(piece.data()), piece.size());
            ++count;
            largest = std::max(largest, piece.size());
        }
        void keep(std::int64_t uid) override { kept = uid; }
    } pieces;
    std::optional<std::int64_t> uid;
    bool fetched = false;
    runBlocking(context, [&]() -> asio::awaitable<void> {
        co_await server->withWriter("Projects", [&](MailServerWriter& writer) -> asio::awaitable<void> {
            uid = co_await writer.append(large, "Projects", {}, utc(2025, 1, 3));
        });
        co_await server->withSession([&](MailServerSession& session) -> asio::awaitable<void> {
            co_await session.examine("Projects");
            fetched = co_await session.fetchBody(*uid, pieces);
        });
    });
    ASSERT_TRUE(uid);
    EXPECT_TRUE(fetched);
    EXPECT_EQ(pieces.kept, uid);
    // Compared inside EXPECT_TRUE so that a mismatch prints two sizes and not two texts of four
    // megabytes.
    EXPECT_TRUE(pieces.bytes == textOf(large)) << pieces.bytes.size() << " of " << large.size() << " bytes";
    // Four MiB in pieces of at most 64 KiB takes at least 64 of them, so more than 60 must arrive.
    EXPECT_GT(pieces.count, 60u);
    EXPECT_LE(pieces.largest, 64u * 1024) << "no piece larger than one read";
}

TEST_F(DovecotMailServer, idleReportsAMessageDeliveredByAnotherConnectionWithinASecond) {
    std::optional<IdleEnd> end;
    std::chrono::steady_clock::duration latency{};
    runBlocking(context, [&]() -> asio::awaitable<void> {
        auto channel = co_await server->openIdleChannel();
        co_await channel->examine("Sent");
        auto executor = co_await asio::this_coro::executor;
        std::optional<std::chrono::steady_clock::time_point> delivered;
        auto delivery = Task<void>::start(executor, [&]() -> asio::awaitable<void> {
            // The pause gives the channel time to enter idle, so the message arrives during the
            // wait and not before it.
            co_await SystemClock().sleep(300ms);
            co_await server->withWriter("Sent", [&](MailServerWriter& writer) -> asio::awaitable<void> {
                co_await writer.append(message("sent", "hello\r\n"), "Sent", {}, utc(2025, 1, 3));
            });
            delivered = std::chrono::steady_clock::now();
        });
        // The append happens after about 300 ms, so a wait that lasted the full ten seconds would
        // miss the one-second bound below.
        end = co_await channel->idle([]() -> asio::awaitable<void> { co_await SystemClock().sleep(10s); });
        // The server may announce the message before the writer has returned, so delivered can
        // still be empty when idle ends. Waiting here fills it before it is read, and also ends
        // the task before the locals it refers to go away.
        co_await delivery.value();
        latency = std::chrono::steady_clock::now() - *delivered;
        co_await channel->close();
    });
    EXPECT_EQ(end, IdleEnd::moved);
    EXPECT_LT(latency, 1s);
}

} // namespace
} // namespace tolmo::imap::test
