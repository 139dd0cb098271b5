// Account health as real peers leave it, worded as the user reads it: Dovecot refusing a token, a port
// where nothing listens, and a server that offers no IDLE. The servers are the application's own IMAP
// client, trusting the tests' authority and letting a token go to 127.0.0.1 only.

#include "EngineFixture.h"
#include "MainQueueBinding.h"
#include "TolmoFakeHTTPServer/FakeHTTPServer.h"
#include "TolmoIMAPTests/Connection/ScriptedIMAPServer.h"
#include "TolmoMail/Engine/IMAPClient.h"
#include "TolmoMail/Engine/MailIdleCoordinator.h"
#include "TolmoMail/Engine/MailLibrary.h"
#include "TolmoPlatform/SystemClock.h"
#include "TolmoPlatform/Task.h"
#include "TolmoShared/Base64.h"
#include "TolmoTestSupport/DovecotTestServer.h"
#include "TolmoTestSupport/TestCertificates.h"

namespace tolmo::testing {
namespace {

namespace asio = boost::asio;

// Sign-ins go over real sockets through `servers`, and what a sync or a watch finds out lands in
// `health`, where settledStatus reads it.
struct LiveHealthTest : EngineFixture {
    // closeAll is a coroutine, so the loop has to run it to its end here, while the fixture's loop
    // and the members the connections use still exist.
    ~LiveHealthTest() override {
        runBlocking(context, [this] { return servers->closeAll(); });
    }

    // The inbox is put in the store by hand, because no sync in these tests gets as far as listing
    // folders and the inbox watch needs one to look at.
    std::int64_t addAccountAt(std::uint16_t port, const std::string& address = "tolmo") {
        const AccountRecord record(address, std::nullopt, AccountKind::gmail, "127.0.0.1", port,
                                   TransportSecurity::tls, std::string(AccountRecord::gmailSMTPHost), 465,
                                   TransportSecurity::tls, 0);
        const std::int64_t id = *run(store.addAccount(record)).id;
        addFolder(id, "INBOX", FolderRole::inbox);
        return id;
    }
    // Once the watch and, when asked, the reach were tried, or after 30 s.
    AccountHealthStatus settledStatus(std::int64_t accountID, bool reachToo = true) {
        // Looks every 10 ms, 3000 times at most. The sleep hands the loop back to the sync and the
        // watch, which run on this same context.
        return runBlocking(context, [&]() -> asio::awaitable<AccountHealthStatus> {
            for (int round = 0; round < 3000; ++round) {
                auto status = co_await health->status(accountID);
                if ((!reachToo || status.reach.kind() != AccountReach::Kind::notTried) &&
                    status.watch.kind() != AccountWatch::Kind::notTried)
                    co_return status;
                co_await clock->sleep(10ms);
            }
            // Out of time, the status is returned as it stands, so the caller's expectations fail
            // with what was reached instead of the test hanging.
            co_return co_await health->status(accountID);
        });
    }

    MainQueueBinding mainQueue{context};
    std::shared_ptr<SystemClock> clock = std::make_shared<SystemClock>();
    std::shared_ptr<AccountHealth> health = std::make_shared<AccountHealth>(context.get_executor());
    std::string token = "tolmo-test-token";
    // Reads `token` at each call, so a test chooses what the next sign-in sends by assigning the
    // member beforehand.
    MailServers::AccessToken accessToken = [this](std::string) -> asio::awaitable<std::string> {
        co_return token;
    };
    // Members are initialised in the order they are declared, so `clock` and `accessToken` have to
    // stay above this one.
    std::shared_ptr<MailServers> servers = MailServers::oauth(
        accessToken, IMAPClient::servers({TestCertificates::shared().authority, {"127.0.0.1"}}, clock));
    FolderWatch::Maker watches = IMAPClient::watches(context.get_executor());
};

// The first sync fails and its failure is the account's reach; the inbox watch started after it fails too
// and gives the watch its reason.
TEST_F(LiveHealthTest, ARefusedSignInAndAnUnreachableServerReadAsTheirSentences) {
    const DovecotTestServer& dovecot = DovecotTestServer::shared();
    if (!dovecot.started())
        GTEST_SKIP() << "scripts/dovecot-test-server did not start";
    struct Case {
        const char* name;
        std::uint16_t port;
        std::string address;
        std::string token;
        std::string reach;
        std::string watch;
    };
    // The first case gets as far as signing in and is turned away there; the second fails on
    // connecting, so its token is not put to the test.
    const Case cases[] = {
        {"a token Dovecot refuses", dovecot.tls, "tolmo", "tolmo-wrong-token",
         "The mail server refused the sign-in.", "the mail server refused the sign-in."},
        {"a port where nothing listens", unusedPort(), "tolmo2", "tolmo2-test-token",
         "Could not get new mail: The mail server could not be reached.",
         "the connection to the server was lost."},
    };
    auto [wakes, wakeEvents] = MailLibrary::Wakes::make();
    // One library serves both cases. It is handed the fixture's `health`, which is how its
    // failures reach settledStatus.
    auto library = std::make_shared<MailLibrary>(
        MailLibrary::Parts{store, servers, accessToken, settings, health, std::move(wakes), *clock,
                           [this] { return now; }, watches, context.get_executor()});
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        // Has to be set before the sync starts, since the sign-in picks it up from the member.
        token = each.token;
        const std::int64_t id = addAccountAt(each.port, each.address);
        library->sync(account(id));
        const AccountHealthStatus status = settledStatus(id);
        EXPECT_EQ(status.reach.kind(), AccountReach::Kind::failed);
        EXPECT_EQ(status.reach.reason(), each.reach);
        EXPECT_EQ(status.watch.kind(), AccountWatch::Kind::unavailable);
        EXPECT_EQ(status.watch.reason(), each.watch);
    }
    // Ends the library's work on the loop before the objects it was given are destroyed.
    runBlocking(context, [&] { return library->close(); });
}

TEST_F(LiveHealthTest, AServerWithoutIdleLeavesTheInboxUnwatchedWithItsReason) {
    // The literal is split after \x01 because a hex escape takes in every hex digit that follows:
    // joined up, the "a" of "auth" would become part of the escape.
    const std::string response = "user=tolmo\x01"
                                 "auth=Bearer tolmo-test-token\x01\x01";
    // IDLE is missing both from the greeting and from the capabilities given after the sign-in, so
    // the client has nothing left to do but log out. The encoded response must match the fixture's
    // default token and the address "tolmo".
    imap::test::ScriptedIMAPServer scripted(
        context.get_executor(),
        {"TLS", "S: * OK [CAPABILITY IMAP4rev1 SASL-IR AUTH=XOAUTH2] hi",
         "C: A1 AUTHENTICATE XOAUTH2 " + Base64::encode(Bytes(response.begin(), response.end())),
         "S: A1 OK in", "C: A2 CAPABILITY", "S: * CAPABILITY IMAP4rev1 SASL-IR", "S: A2 OK", "C: A3 LOGOUT",
         "S: * BYE bye", "S: A3 OK"});
    const std::int64_t id = addAccountAt(scripted.port());
    // The coordinator is used without a library, and its sync callback does nothing, so the
    // watch's connection is the one the script has to answer.
    auto coordinator = std::make_shared<MailIdleCoordinator>(
        context.get_executor(), store,
        [this](const AccountRecord& account) { return servers->server(account); }, health, *clock,
        [](std::int64_t, SyncSkipping) -> asio::awaitable<void> { co_return; }, watches);

    // The server is started before apply so that it can answer the watch's connection. Waiting for
    // it afterwards lets the logout be played out before the transcript is read.
    runBlocking(context, [&]() -> asio::awaitable<void> {
        auto serving = Task<void>::start(context.get_executor(), [&] { return scripted.serve(); });
        co_await coordinator->apply();
        co_await serving.value();
    });
    // No sync ran, so the reach stays untried; waiting for it too would use up the whole 30 s.
    const AccountWatch watch = settledStatus(id, false).watch;
    EXPECT_EQ(watch.kind(), AccountWatch::Kind::unavailable);
    EXPECT_EQ(watch.reason(), "the server offers no IDLE.");
    EXPECT_EQ(scripted.transcript.back(), "S: A3 OK") << "it took its leave";
    runBlocking(context, [&] { return coordinator->stopAll(); });
}

} // namespace
} // namespace tolmo::testing
