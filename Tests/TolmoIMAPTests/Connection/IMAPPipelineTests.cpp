// Opening a connection up to sign-in against a scripted server: implicit TLS and STARTTLS, the greetings
// and negotiations that are refused, the attacks on the plain phase, and the silences that end it.

#include "ConnectionTesting.h"
#include "TolmoIMAP/Connection/IMAPPipeline.h"
#include "TolmoPlatform/ManualClock.h"
#include "TolmoPlatform/RunBlocking.h"
#include "TolmoPlatform/SystemClock.h"
#include "TolmoPlatform/Task.h"
#include "TolmoTestSupport/TestCertificates.h"
#include "TolmoTransport/StartTLSSwitch.h"

#include <boost/asio/this_coro.hpp>
#include <gtest/gtest.h>

namespace tolmo::imap::test {
namespace {

namespace asio = boost::asio;
using namespace std::chrono_literals;
using Lines = std::vector<std::string>;
using Names = std::set<std::string>;

// Builds a pipeline on real sockets that accepts certificates of the test authority. Only the
// clock is exchangeable: tests about silence pass a manual one, the others keep real time.
IMAPPipeline pipeline(std::shared_ptr<Clock> clock = std::make_shared<SystemClock>()) {
    return IMAPPipeline(ChannelOpener::network(),
                        TLSClient::trusting(testing::TestCertificates::shared().authority), std::move(clock));
}

// What one scripted opening left behind. The capabilities stay empty when open() throws, because
// they are assigned only after it has returned.
struct Opening {
    ScriptRun run;
    Names capabilities;
};

// Runs the client against a scripted server and returns both sides' results. A failed opening is
// not thrown from here but ends up in run.error, so callers must look at that first.
Opening openAgainst(Lines script, TransportSecurity security, std::string host = "127.0.0.1",
                    ScriptedIMAPServer::Identity identity = ScriptedIMAPServer::standardIdentity()) {
    Opening opening;
    opening.run = playServer(std::move(script), std::move(identity),
                             [&](ScriptedIMAPServer& server) -> asio::awaitable<void> {
                                 auto port = server.port();
                                 auto opened = co_await pipeline().open(host, port, security);
                                 opening.capabilities = opened.capabilities;
                                 // Closes the opened connection from the client's side, which the
                                 // server's transcript shows as its last entry, "closed".
                                 co_await opened.connection->close();
                             });
    return opening;
}

// The script has no line from the client, so a CAPABILITY command would break it. The names come
// back in upper case: "sasl-ir" is expected as "SASL-IR".
TEST(IMAPPipeline, aGreetingWithCapabilitiesOverTLSNeedsNoCommand) {
    auto opening = openAgainst({"TLS", "S: * OK [CAPABILITY IMAP4rev1 sasl-ir AUTH=PLAIN] ready", "Z"},
                               TransportSecurity::tls);
    ASSERT_EQ(opening.run.error, nullptr);
    EXPECT_EQ(opening.capabilities, (Names{"IMAP4REV1", "SASL-IR", "AUTH=PLAIN"}));
    EXPECT_EQ(opening.run.transcript,
              (Lines{"TLS", "S: * OK [CAPABILITY IMAP4rev1 sasl-ir AUTH=PLAIN] ready", "Z", "closed"}));
}

// The capabilities come from the untagged response here, since the greeting carried none. A1 is
// the first tag used once TLS stands.
TEST(IMAPPipeline, aGreetingWithoutCapabilitiesIsFollowedByOneCapabilityCommand) {
    auto opening = openAgainst(
        {"TLS", "S: * OK ready", "C: A1 CAPABILITY", "S: * CAPABILITY IMAP4rev1 IDLE", "S: A1 OK done", "Z"},
        TransportSecurity::tls);
    ASSERT_EQ(opening.run.error, nullptr);
    EXPECT_EQ(opening.capabilities, (Names{"IMAP4REV1", "IDLE"}));
}

// The plain greeting names STARTTLS and LOGINDISABLED, and neither may survive into the result,
// since anyone on the path could have written them. The list is asked for again under TLS.
// STARTTLS carries the tag S2 although no S1 was sent, and the commands under TLS start at A1.
TEST(IMAPPipeline, onlyTheCapabilitiesAnnouncedUnderTLSAreKept) {
    auto opening = openAgainst({"S: * OK [CAPABILITY IMAP4rev1 STARTTLS LOGINDISABLED] plain",
                                "C: S2 STARTTLS", "S: S2 OK begin TLS", "TLS", "C: A1 CAPABILITY",
                                "S: * CAPABILITY IMAP4rev1 AUTH=PLAIN SASL-IR", "S: A1 OK done", "Z"},
                               TransportSecurity::startTLS);
    ASSERT_EQ(opening.run.error, nullptr);
    EXPECT_EQ(opening.capabilities, (Names{"IMAP4REV1", "AUTH=PLAIN", "SASL-IR"}));
}

TEST(IMAPPipeline, eachUntrustworthyStartOfAConnectionFailsItAndClosesTheChannel) {
    struct Case {
        const char* what;
        Lines script;
        TransportSecurity security;
        // A function and not a plain expected value, because the cases end in different error
        // types: one in a refusal by the STARTTLS switch, the others in a session error.
        std::function<void(std::exception_ptr)> expect;
        // What the server should have recorded. Where the client gives up early it differs from
        // the script, which shows how far the exchange got.
        Lines transcript;
    };
    // The expected error is captured by value, as the returned checker lives on in the table after
    // this call has ended.
    auto sessionError = [](IMAPSessionError expected) {
        return
            [expected](std::exception_ptr error) { EXPECT_EQ(errorAs<IMAPSessionError>(error), expected); };
    };
    const Case cases[] = {
        {"a PREAUTH greeting",
         {"TLS", "S: * PREAUTH [ALERT] come in"},
         TransportSecurity::tls,
         sessionError(IMAPSessionError::greetingRefused("come in")),
         {"TLS", "S: * PREAUTH [ALERT] come in"}},
        {"a BYE greeting",
         {"TLS", "S: * BYE busy", "Z"},
         TransportSecurity::tls,
         sessionError(IMAPSessionError::greetingRefused("busy")),
         {"TLS", "S: * BYE busy", "Z", "closed"}},
        {"bytes injected after the STARTTLS go-ahead",
         {"S: * OK [CAPABILITY STARTTLS] plain", "C: S2 STARTTLS",
          "S| S2 OK begin TLS\\r\\n* OK [CAPABILITY IMAP4rev1 AUTH=PLAIN] injected\\r\\n", "TLS"},
         TransportSecurity::startTLS,
         [](std::exception_ptr error) {
             // The forged greeting arrives together with the go-ahead, so it was sent in the
             // clear. If it were kept and read after the handshake, its AUTH=PLAIN would pass for
             // something announced under TLS. The transcript has "closed" where the script has
             // "TLS": the handshake is not even begun.
             EXPECT_EQ(errorAs<StartTLSSwitch::Refusal>(error),
                       StartTLSSwitch::Refusal::plaintextAfterAnswer());
         },
         {"S: * OK [CAPABILITY STARTTLS] plain", "C: S2 STARTTLS",
          "S| S2 OK begin TLS\\r\\n* OK [CAPABILITY IMAP4rev1 AUTH=PLAIN] injected\\r\\n", "closed"}},
        {"a continuation before TLS",
         {"S: * OK [CAPABILITY STARTTLS] plain", "C: S2 STARTTLS", "S: + go on", "Z"},
         TransportSecurity::startTLS,
         sessionError(IMAPSessionError::commandFailed("an unexpected continuation before TLS")),
         {"S: * OK [CAPABILITY STARTTLS] plain", "C: S2 STARTTLS", "S: + go on", "Z", "closed"}},
        {"an untagged response standing in for the answer",
         {"S: * OK [CAPABILITY STARTTLS] plain", "C: S2 STARTTLS", "S: * OK [CAPABILITY AUTH=PLAIN] go",
          "S: S2 NO"},
         TransportSecurity::startTLS,
         sessionError(IMAPSessionError::startTLSUnavailable()),
         {"S: * OK [CAPABILITY STARTTLS] plain", "C: S2 STARTTLS", "S: * OK [CAPABILITY AUTH=PLAIN] go",
          "S: S2 NO"}},
        {"a PREAUTH greeting in the clear",
         {"S: * PREAUTH already in", "Z"},
         TransportSecurity::startTLS,
         sessionError(IMAPSessionError::greetingRefused("already in")),
         {"S: * PREAUTH already in", "Z", "closed"}},
        {"STARTTLS not announced",
         {"S: * OK plain", "C: S1 CAPABILITY", "S: * CAPABILITY IMAP4rev1 AUTH=PLAIN", "S: S1 OK done", "Z"},
         TransportSecurity::startTLS,
         sessionError(IMAPSessionError::startTLSUnavailable()),
         {"S: * OK plain", "C: S1 CAPABILITY", "S: * CAPABILITY IMAP4rev1 AUTH=PLAIN", "S: S1 OK done", "Z",
          "closed"}},
        {"STARTTLS refused",
         {"S: * OK [CAPABILITY STARTTLS] plain", "C: S2 STARTTLS", "S: S2 BAD no", "Z"},
         TransportSecurity::startTLS,
         sessionError(IMAPSessionError::startTLSUnavailable()),
         {"S: * OK [CAPABILITY STARTTLS] plain", "C: S2 STARTTLS", "S: S2 BAD no", "Z", "closed"}},
    };
    for (const auto& test : cases) {
        auto opening = openAgainst(test.script, test.security);
        // An ASSERT leaves the test at once, so the checker below is not handed a null exception
        // pointer.
        ASSERT_NE(opening.run.error, nullptr) << test.what;
        test.expect(opening.run.error);
        EXPECT_EQ(opening.run.transcript, test.transcript) << test.what;
    }
}

TEST(IMAPPipeline, aServerThatCannotBeReachedIsUnreachable) {
    asio::io_context context;
    std::uint16_t closedPort;
    {
        // Port 0 lets the system choose a free port. The acceptor is destroyed at the end of the
        // block, which leaves a port number on which nothing listens any more.
        asio::ip::tcp::acceptor probe(context, {asio::ip::make_address("127.0.0.1"), 0});
        closedPort = probe.local_endpoint().port();
    }
    try {
        runBlocking(context, [&]() -> asio::awaitable<void> {
            co_await pipeline().open("127.0.0.1", closedPort, TransportSecurity::tls);
        });
        FAIL() << "opened";
    } catch (const IMAPConnectionFailure& failure) {
        EXPECT_EQ(failure.kind(), IMAPConnectionFailure::Kind::unreachable);
        // The failure keeps the system's own message in its text, next to the kind that callers
        // branch on.
        EXPECT_NE(failure.text().find("Connection refused"), std::string::npos) << failure.text();
    }
}

// In each case the TCP connection succeeds and the handshake fails, so the kind is `broken` and
// not `unreachable`. The reason is looked for inside the text, since the wording around it is not
// fixed.
TEST(IMAPPipeline, eachServerWhoseTLSCannotBeTrustedIsRefusedInTheHandshake) {
    const auto& certificates = testing::TestCertificates::shared();
    struct Case {
        const char* what;
        ScriptedIMAPServer::Identity identity;
        // The name the client connects to and checks the certificate against. Both values used
        // below lead to the same local server.
        std::string host;
        const char* reason;
    };
    const Case cases[] = {
        {"a certificate for another host",
         {certificates.elsewhere.string(), certificates.elsewhereKey.string()},
         "localhost",
         "hostname mismatch"},
        {"an untrusted authority",
         {certificates.stranger.string(), certificates.strangerKey.string()},
         "127.0.0.1",
         "unable to get local issuer certificate"},
        {"an expired certificate",
         {certificates.expired.string(), certificates.expiredKey.string()},
         "127.0.0.1",
         "certificate has expired"},
        {"only TLS 1.1",
         {certificates.server.string(), certificates.serverKey.string(), true},
         "127.0.0.1",
         ""},
    };
    for (const auto& test : cases) {
        // The script goes on to a greeting and a LOGIN so that a client which accepted the
        // certificate would leave traces in the transcript.
        auto opening = openAgainst({"TLS", "S: * OK [CAPABILITY IMAP4rev1 AUTH=PLAIN] ready", "C: A1 LOGIN"},
                                   TransportSecurity::tls, test.host, test.identity);
        auto failure = errorAs<IMAPConnectionFailure>(opening.run.error);
        EXPECT_EQ(failure.kind(), IMAPConnectionFailure::Kind::broken) << test.what;
        EXPECT_NE(failure.text().find(test.reason), std::string::npos) << test.what << ": " << failure.text();
        // Not even the "TLS" entry is recorded, because the handshake did not complete.
        EXPECT_EQ(opening.run.transcript, Lines{"closed"}) << test.what << ": no byte past the handshake";
    }
}

// Moves the clock a second at a time, the loop running between, until `opening` ends; one that has not
// ended after 300 seconds is cancelled, so a bound that does not hold fails the test instead of hanging it.
// Gives the seconds moved.
asio::awaitable<Clock::Duration> secondsUntilEnded(ManualClock& clock, const Task<void>& opening) {
    // Counted separately from the clock, so the result is the time from this call on, whatever the
    // clock showed before.
    Clock::Duration moved{};
    while (!opening.isFinished() && moved < 300s) {
        // Lets the opening handle what has arrived and start its next wait before the second
        // passes. The settle after the advance lets it react to an expiry, so that no extra second
        // is counted.
        co_await settle();
        clock.advance(1s);
        moved += 1s;
        co_await settle();
    }
    // The caller's await of the task then ends, and the 300 seconds returned lie above the limits
    // the tests set.
    if (!opening.isFinished())
        opening.cancel();
    co_return moved;
}

// The client waits on the manual clock; the test moves it once the server has gone silent.
TEST(IMAPPipeline, aServerSilentAtTheGreetingOrInTheNegotiationTimesOutOnTheClock) {
    struct Case {
        const char* what;
        Lines script;
        TransportSecurity security;
    };
    // Each script stops one phase later than the one before it within its kind of security: at the
    // greeting, at the STARTTLS answer, at the handshake and at the CAPABILITY answer under TLS.
    const Case cases[] = {
        {"no greeting over TLS", {"TLS", "Z"}, TransportSecurity::tls},
        {"no greeting in the clear", {"Z"}, TransportSecurity::startTLS},
        {"no answer to STARTTLS",
         {"S: * OK [CAPABILITY STARTTLS] plain", "C: S2 STARTTLS", "Z"},
         TransportSecurity::startTLS},
        {"no answer to the handshake after the go-ahead",
         {"S: * OK [CAPABILITY STARTTLS] plain", "C: S2 STARTTLS", "S: S2 OK go", "Z"},
         TransportSecurity::startTLS},
        {"no CAPABILITY answer under TLS",
         {"S: * OK [CAPABILITY STARTTLS] plain", "C: S2 STARTTLS", "S: S2 OK go", "TLS", "C: A1 CAPABILITY",
          "Z"},
         TransportSecurity::startTLS},
    };
    for (const auto& test : cases) {
        // A new clock for each case, so no time carries over from the one before.
        auto clock = std::make_shared<ManualClock>();
        Clock::Duration silence{};
        auto run =
            playServer(test.script, ScriptedIMAPServer::standardIdentity(),
                       [&](ScriptedIMAPServer& server) -> asio::awaitable<void> {
                           auto opening = Task<void>::start(
                               co_await asio::this_coro::executor, [&]() -> asio::awaitable<void> {
                                   co_await pipeline(clock).open("127.0.0.1", server.port(), test.security);
                               });
                           // The clock stands still while the scripted exchange runs over real
                           // sockets, so that part takes no time on the clock the bound is
                           // measured with.
                           co_await settleUntil([&] { return server.silent; });
                           // From the server's silence on, so the bound is measured from the client's
                           // last moment of progress.
                           silence = co_await secondsUntilEnded(*clock, opening);
                           // Passes the opening's failure on, so that it arrives in run.error,
                           // where the checks below read it.
                           co_await opening.value();
                       });
        // The bound is 120 seconds. The client may not give up earlier, and has up to five steps
        // of one second more to notice the expiry and end.
        EXPECT_GE(silence, 120s) << test.what;
        EXPECT_LE(silence, 125s) << test.what;
        EXPECT_EQ(errorAs<IMAPConnectionFailure>(run.error), IMAPConnectionFailure::timedOut()) << test.what;
        EXPECT_EQ(run.transcript.back(), "closed") << test.what;
    }
}

// A server that sends a byte a second keeps each phase before sign-in alive no longer than the bound from
// the phase's start: nothing that trickles in restarts it.
TEST(IMAPPipeline, aServerTricklingAByteASecondTimesOutAtTheBoundOfThePhase) {
    // At one byte a second these take 300 seconds, far longer than the bound of 120, so a line
    // ending in them is still incomplete when the time runs out.
    const std::string endless(300, 'x');
    // Complete responses instead of one unfinished line. Each is 17 bytes with its line end, so
    // seven of them arrive whole within 120 seconds, and none may restart the bound.
    std::string untaggedLines;
    for (int line = 0; line < 40; ++line)
        untaggedLines += "* OK still here\\r\\n";
    struct Case {
        const char* what;
        Lines script;
        TransportSecurity security;
    };
    const Case cases[] = {
        {"the greeting in the clear",
         {"S~ * OK [CAPABILITY STARTTLS] " + endless},
         TransportSecurity::startTLS},
        {"the CAPABILITY answer in the clear",
         {"S: * OK plain", "C: S1 CAPABILITY", "S~ * CAPABILITY IMAP4rev1 STARTTLS " + endless},
         TransportSecurity::startTLS},
        {"the STARTTLS answer",
         {"S: * OK [CAPABILITY STARTTLS] plain", "C: S2 STARTTLS", "S~ S2 OK " + endless},
         TransportSecurity::startTLS},
        {"the greeting over TLS", {"TLS", "S~ * OK " + endless}, TransportSecurity::tls},
        {"untagged lines before the CAPABILITY answer",
         {"TLS", "S: * OK hi", "C: A1 CAPABILITY", "S~ " + untaggedLines},
         TransportSecurity::tls},
    };
    for (const auto& test : cases) {
        auto clock = std::make_shared<ManualClock>();
        Clock::Duration trickled{};
        auto run =
            playServer(test.script, ScriptedIMAPServer::standardIdentity(),
                       [&](ScriptedIMAPServer& server) -> asio::awaitable<void> {
                           // The server paces its bytes on the client's clock, so each step of a
                           // second both brings a byte and uses up a second of the bound. With a
                           // clock of its own the two would drift apart.
                           server.trickleClock = clock;
                           auto opening = Task<void>::start(
                               co_await asio::this_coro::executor, [&]() -> asio::awaitable<void> {
                                   co_await pipeline(clock).open("127.0.0.1", server.port(), test.security);
                               });
                           // Waits without moving the clock until the slow part begins, so the
                           // seconds counted next belong to the phase under test.
                           co_await settleUntil([&] { return server.trickling; });
                           trickled = co_await secondsUntilEnded(*clock, opening);
                           // The server's next byte finds the connection closed.
                           for (int second = 0; second < 5 && !server.clientClosed; ++second) {
                               clock->advance(1s);
                               co_await settle();
                           }
                           co_await opening.value();
                       });
        // A bound restarted by each byte would not expire while bytes keep coming, and the count
        // would run to the limit of 300 seconds. The upper limit leaves two steps for the client
        // to end.
        EXPECT_GE(trickled, 120s) << test.what;
        EXPECT_LE(trickled, 122s) << test.what;
        EXPECT_EQ(errorAs<IMAPConnectionFailure>(run.error), IMAPConnectionFailure::timedOut()) << test.what;
        EXPECT_EQ(run.transcript.back(), "closed") << test.what << ": nothing goes out after the bound";
    }
}

} // namespace
} // namespace tolmo::imap::test
