// The account's server against a scripted server: a writer's SELECT, the IDLE channel only where IDLE is
// offered, and lending after close.

#include "ServerTesting.h"
#include "TolmoIMAP/Server/IMAPMailServer.h"
#include "TolmoPlatform/RunBlocking.h"
#include "TolmoPlatform/SystemClock.h"
#include "TolmoTestSupport/TestCertificates.h"

#include <gtest/gtest.h>

namespace tolmo::imap::test {
namespace {

namespace asio = boost::asio;
using Lines = std::vector<std::string>;

// Builds the real mail server client against a scripted server on this machine, over real TLS, so
// the tests below go through connecting, signing in and lending as a whole. signedIn puts the
// sign-in dialogue before a test's own lines, and playMailServer runs a client body against the
// script and closes the server afterwards, whatever the body did. A test then compares the error,
// the transcript and what the body recorded.
IMAPMailServer serverOn(std::uint16_t port) {
    auto clock = std::make_shared<SystemClock>();
    const MailCredential password = PasswordCredential{"me", "pw"};
    IMAPConnector connector{"127.0.0.1", port, TransportSecurity::tls,
                            [password]() -> asio::awaitable<MailCredential> { co_return password; },
                            IMAPPipeline(ChannelOpener::network(),
                                         TLSClient::trusting(testing::TestCertificates::shared().authority),
                                         clock)};
    return IMAPMailServer(std::move(connector), clock);
}

// Puts the sign-in dialogue before the exchange. It uses up the tags A1 and A2, so a test's own
// commands start at A3. The greeting names IMAP4rev1 alone; the capabilities under test come with
// the answer to A2.
Lines signedIn(Lines exchange, std::string capabilities = "IMAP4rev1 IDLE") {
    Lines script{"TLS",
                 "S: * OK [CAPABILITY IMAP4rev1] hi",
                 "C: A1 LOGIN me pw",
                 "S: A1 OK in",
                 "C: A2 CAPABILITY",
                 "S: * CAPABILITY " + capabilities,
                 "S: A2 OK"};
    script.insert(script.end(), exchange.begin(), exchange.end());
    return script;
}

ScriptRun playMailServer(Lines script, std::function<asio::awaitable<void>(IMAPMailServer&)> client) {
    return playServer(std::move(script), ScriptedIMAPServer::standardIdentity(),
                      [&](ScriptedIMAPServer& scripted) -> asio::awaitable<void> {
                          auto server = serverOn(scripted.port());
                          std::exception_ptr error;
                          // A co_await is not allowed inside a catch handler, so the error is
                          // kept, the server closed on either path, and the error thrown again
                          // afterwards to end up in run.error.
                          try {
                              co_await client(server);
                          } catch (...) {
                              error = std::current_exception();
                          }
                          co_await server.close();
                          if (error)
                              std::rethrow_exception(error);
                      });
}

TEST(IMAPMailServer, aWriterSelectsItsFolderWithoutCondStoreAndARefusalKeepsTheConnection) {
    std::vector<std::optional<std::int64_t>> validities;
    int bodies = 0;
    // The tags run on from A3 to A6, so the refused SELECT, the two that succeed and the LOGOUT
    // share one connection. CONDSTORE is offered, and the SELECT commands must still go out
    // without it.
    auto run = playMailServer(
        signedIn({"C: A3 SELECT Gone", "S: A3 NO no such folder", "C: A4 SELECT Drafts", "S: * 2 EXISTS",
                  "S: A4 OK [READ-WRITE] selected", "C: A5 SELECT INBOX", "S: * OK [UIDVALIDITY 41] ok",
                  "S: A5 OK selected", "C: A6 LOGOUT", "S: * BYE", "S: A6 OK"},
                 "IMAP4rev1 IDLE CONDSTORE"),
        [&](IMAPMailServer& server) -> asio::awaitable<void> {
            // Runs for Drafts alone: the refused SELECT must not reach it and INBOX has a body of
            // its own, hence one body counted below.
            auto record = [&](MailServerWriter& writer) -> asio::awaitable<void> {
                ++bodies;
                validities.push_back(writer.uidValidity());
                co_return;
            };
            try {
                co_await server.withWriter("Gone", record);
                ADD_FAILURE() << "a refused SELECT ran the body";
            } catch (const IMAPSessionError& error) {
                EXPECT_EQ(error.userMessage(), "The mail server refused a command.");
            }
            co_await server.withWriter("Drafts", record);
            // The value the body returns comes back through withWriterValue, here 41 from the
            // UIDVALIDITY code. Drafts sent no such code, so its entry is empty, not zero.
            auto validity = co_await server.withWriterValue<std::optional<std::int64_t>>(
                "INBOX", [](MailServerWriter& writer) -> asio::awaitable<std::optional<std::int64_t>> {
                    co_return writer.uidValidity();
                });
            validities.push_back(validity);
        });
    ASSERT_EQ(run.error, nullptr) << ::testing::PrintToString(run.transcript);
    EXPECT_EQ(bodies, 1);
    EXPECT_EQ(validities, (std::vector<std::optional<std::int64_t>>{std::nullopt, 41}));
}

TEST(IMAPMailServer, aServerWithoutIdleGetsAGoodbyeAndNoChannel) {
    // Signing in succeeds and the capability answer then lacks IDLE, so openIdleChannel has to
    // fail after the connection is up. Its error reaches run.error through the rethrow in
    // playMailServer.
    auto run = playMailServer(
        signedIn({"C: A3 LOGOUT", "S: * BYE", "S: A3 OK"}, "IMAP4rev1"),
        [&](IMAPMailServer& server) -> asio::awaitable<void> { co_await server.openIdleChannel(); });
    auto error = errorAs<IMAPSessionError>(run.error);
    EXPECT_EQ(error.userMessage(), "The mail server offers no IDLE, so new mail is not announced.");
    EXPECT_EQ(run.transcript.back(), "S: A3 OK");
}

TEST(IMAPMailServer, afterCloseNothingIsLentAndThatIsNoConnectionLoss) {
    asio::io_context context;
    std::exception_ptr error;
    runBlocking(context, [&]() -> asio::awaitable<void> {
        auto server = serverOn(1); // never reached
        // Closed before anything was lent: withSession must fail on that ground without trying to
        // connect.
        co_await server.close();
        try {
            co_await server.withSession([](MailServerSession&) -> asio::awaitable<void> { co_return; });
        } catch (...) {
            error = std::current_exception();
        }
    });
    EXPECT_EQ(errorAs<IMAPSessionError>(error).userMessage(),
              "The connections to the mail server were closed.");
    // An error of its own kind: a close on our side must not count as a lost connection.
    EXPECT_FALSE(isConnectionLoss(error));
}

} // namespace
} // namespace tolmo::imap::test
