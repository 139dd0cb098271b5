/*
 * Drives the SMTP transport over real loopback connections, mostly TLS ones to a scripted server,
 * and checks replies, writes, time bounds, cancellation, certificate checks and connection errors.
 * An Exchange runs client and server as coroutines on one io_context and hands back the client's
 * error. Tests of time bounds give the transport a manual clock, and a helper coroutine on the
 * same context advances it once the transport is asleep on it. Such helpers wait by posting to the
 * context again and again, which lets the other coroutines make progress on the same thread.
 */
#include "ScriptedSMTPServer.h"
#include "SubmissionConversations.h"
#include "TolmoPlatform/Cancellation.h"
#include "TolmoPlatform/ManualClock.h"
#include "TolmoSMTP/NetworkSMTPTransport.h"
#include "TolmoSMTP/SMTPClient.h"
#include "TolmoSMTP/SMTPReplyReader.h"
#include "TolmoTestSupport/OpenDescriptors.h"
#include "TolmoTestSupport/SilentNameServer.h"
#include "TolmoTestSupport/TestCertificates.h"
#include "TolmoTransport/KeepAlive.h"

#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/use_future.hpp>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

namespace tolmo {
namespace {

namespace asio = boost::asio;
using testing::ScriptedSMTPServer;
using testing::TestCertificates;

using Client = std::function<asio::awaitable<void>(NetworkSMTPTransport&)>;

// Makes the test authority the trust anchor, without which the scripted server's certificate would
// be refused. A test can pass a manual clock to control the time bounds, or a resolver to stall
// the lookup.
NetworkSMTPTransport::Options trustingTheTestAuthority(std::shared_ptr<Clock> clock = nullptr,
                                                       NameResolver nameResolver = {}) {
    return {TestCertificates::shared().authority, std::move(clock), std::move(nameResolver)};
}

// Runs a client against a scripted server until both are done; gives the client's error, if any.
struct Exchange {
    explicit Exchange(std::vector<std::string> script,
                      const std::filesystem::path& certificate = TestCertificates::shared().server,
                      const std::filesystem::path& key = TestCertificates::shared().serverKey)
        : server(context, std::move(script), certificate, key) {}

    // Server and client share the thread that calls context.run(), which returns once neither they
    // nor any helper spawned earlier has work left. The future is therefore ready before
    // done.get(), and the references to host, options and client stay valid throughout. The
    // context is not restarted afterwards, so an Exchange is good for one run.
    std::exception_ptr run(Client client, NetworkSMTPTransport::Options options = trustingTheTestAuthority(),
                           std::string host = "localhost") {
        asio::co_spawn(context, server.serve(), asio::detached);
        // The bound slot lets a test cancel whatever the client is waiting on, be it the
        // connection attempt or a later read, by emitting on the cancel signal.
        auto done = asio::co_spawn(
            context,
            [&]() -> asio::awaitable<void> {
                auto transport = co_await NetworkSMTPTransport::open(host, server.port(), options);
                co_await client(*transport);
            },
            asio::bind_cancellation_slot(cancel.slot(), asio::use_future));
        context.run();
        try {
            done.get();
            return nullptr;
        } catch (...) {
            return std::current_exception();
        }
    }

    // Declared ahead of the server, which is constructed with a reference to it: members are built
    // in this order and destroyed in reverse.
    asio::io_context context;
    asio::cancellation_signal cancel;
    ScriptedSMTPServer server;
};

// Gives back the error as type E so that its details can be compared. Both no error and an error
// of another type are recorded as test failures, and then an exception leaves the function, since
// there is no E to return.
template <typename E> E errorOf(std::exception_ptr error) {
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const E& expected) {
        return expected;
    } catch (const std::exception& other) {
        ADD_FAILURE() << "unexpected error: " << other.what();
        throw;
    }
    ADD_FAILURE() << "no error";
    throw std::logic_error("no error");
}

// Each parameter is a refusal: the conversation up to the refused step, that step, and the
// server's reply to it.
class SMTPClientOverTLS : public ::testing::TestWithParam<testing::Refusal> {};

TEST_P(SMTPClientOverTLS, namesTheRefusedStepAndWritesNothingMore) {
    const auto& refusal = GetParam();
    Exchange exchange(refusal.script);
    std::vector<std::uint8_t> message{'x'};
    std::vector<std::string> recipients{"a@example.com", "Bad@Example.com"};
    auto error = exchange.run([&](NetworkSMTPTransport& transport) -> asio::awaitable<void> {
        co_await SMTPClient::send(message, testing::conversation::sender, recipients,
                                  testing::conversation::token, transport, "localhost");
    });
    EXPECT_EQ(errorOf<SMTPClient::SMTPError>(error),
              SMTPClient::SMTPError::refused(refusal.step, refusal.reply));
    // The script ends at the refusal, so an equal transcript shows that the client wrote the
    // expected lines before it and nothing after it.
    EXPECT_EQ(exchange.server.transcript, refusal.script);
}

// GoogleTest builds the test names from these strings, so they must be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Steps, SMTPClientOverTLS, ::testing::ValuesIn(testing::refusals()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NetworkSMTPTransport, itsConnectionIsNotInheritedByProgramsWeStart) {
    Exchange exchange({"S: 220 hi"});
    std::vector<int> connections;
    bool closeOnExec = false;
    auto error = exchange.run([&](NetworkSMTPTransport& transport) -> asio::awaitable<void> {
        co_await transport.readReply();
        // Client and server live in the same process. Looking for the server's port on the peer
        // side finds the client's end only, because the server's accepted socket has the client's
        // port as its peer.
        connections = testing::socketsWithPeerPort(exchange.server.port());
        closeOnExec = connections.size() == 1 && testing::isCloseOnExec(connections[0]);
    });
    EXPECT_FALSE(error);
    EXPECT_EQ(connections.size(), 1u);
    EXPECT_TRUE(closeOnExec);
}

// A submission that waits on a peer gone without a word ends within minutes, not at the next write.
TEST(NetworkSMTPTransport, itsConnectionProbesASilentPeer) {
    Exchange exchange({"S: 220 hi"});
    // Stays empty unless exactly one matching connection was found, and the assertion below stops
    // the test before an empty value is read.
    std::optional<KeepAliveSettings> settings;
    auto error = exchange.run([&](NetworkSMTPTransport& transport) -> asio::awaitable<void> {
        co_await transport.readReply();
        auto connections = testing::socketsWithPeerPort(exchange.server.port());
        if (connections.size() == 1)
            settings = keepAliveOf(connections[0]);
    });
    EXPECT_FALSE(error);
    ASSERT_TRUE(settings);
    // The settings read back from the live socket must equal the defaults of KeepAliveSettings,
    // which shows that they were applied to the connection itself.
    EXPECT_EQ(*settings, KeepAliveSettings{});
    EXPECT_EQ(settings->probes, 3);
}

TEST(NetworkSMTPTransport, readsRepliesHoweverTheNetworkCutsThem) {
    // The cuts fall inside a word, between a code and its dash, between CR and LF, and inside a
    // code. The fourth piece ends the first reply and holds the whole second one, so the reader
    // has to keep what is left over for the next call. The last two pieces, 22 and 1 bye, join to
    // reply 221.
    Exchange exchange({"S| 250-fir", "S| st\r\n250", "S| -second\r", "S| \n250 last\r\n354 next\r\n", "S| 22",
                       "S| 1 bye\r\n"});
    std::vector<SMTPReply> replies;
    auto error = exchange.run([&](NetworkSMTPTransport& transport) -> asio::awaitable<void> {
        for (int i = 0; i < 3; ++i)
            replies.push_back(co_await transport.readReply());
    });
    EXPECT_FALSE(error);
    EXPECT_EQ(replies,
              (std::vector<SMTPReply>{{250, {"first", "second", "last"}}, {354, {"next"}}, {221, {"bye"}}}));
}

TEST(NetworkSMTPTransport, writesLinesAndBytesAsGiven) {
    std::string big(300 * 1024, 'x'); // larger than one write piece
    // The D entry spells out the closing CRLF, dot, CRLF because sendBytes adds nothing of its
    // own, while the EHLO line is passed to sendLine without a line end.
    std::vector<std::string> script = {"C: EHLO localhost", "D: " + big + "\r\n.\r\n", "S: 250 ok"};
    Exchange exchange(script);
    SMTPReply reply;
    auto error = exchange.run([&](NetworkSMTPTransport& transport) -> asio::awaitable<void> {
        co_await transport.sendLine("EHLO localhost");
        // A local of the coroutine, so the bytes behind the span outlive the suspended write.
        auto data = big + "\r\n.\r\n";
        co_await transport.sendBytes(
            std::span(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()));
        reply = co_await transport.readReply();
    });
    EXPECT_FALSE(error);
    EXPECT_EQ(reply, (SMTPReply{250, {"ok"}}));
    EXPECT_EQ(exchange.server.transcript, script);
}

TEST(NetworkSMTPTransport, aServerClosingMidReplyEndsTheTransport) {
    // The server closes in the middle of the last line. The piece "250 la" has no line end, so it
    // must not be taken for the end of the reply.
    Exchange exchange({"S| 250-first\r\n250 la", "X"});
    std::optional<SMTPTransportError> later;
    auto error = exchange.run([&](NetworkSMTPTransport& transport) -> asio::awaitable<void> {
        // The error is stored and rethrown at the end because co_await is not allowed inside a
        // catch handler, and the QUIT attempt has to come in between.
        std::exception_ptr first;
        try {
            co_await transport.readReply();
        } catch (const SMTPTransportError&) {
            first = std::current_exception();
        }
        try {
            co_await transport.sendLine("QUIT");
        } catch (const SMTPTransportError& again) {
            later = again;
        }
        if (first)
            std::rethrow_exception(first);
    });
    auto closed = errorOf<SMTPTransportError>(error);
    EXPECT_EQ(closed.kind(), SMTPTransportError::Kind::closed);
    EXPECT_EQ(closed.userMessage(), "The mail server closed the connection.");
    ASSERT_TRUE(later);
    EXPECT_EQ(*later, closed); // the first failure is the transport's failure from then on
}

TEST(NetworkSMTPTransport, aReplyLineBeyondTheBoundFailsTheSend) {
    // With its code and space the line is four bytes beyond the bound and has no line end, so the
    // reader has to give up instead of collecting more. The server then goes silent, so the error
    // does not come from a closed connection.
    Exchange exchange({"S| 220 " + std::string(SMTPReplyReader::maxLineBytes, 'a'), "Z"});
    auto error = exchange.run(
        [&](NetworkSMTPTransport& transport) -> asio::awaitable<void> { co_await transport.readReply(); });
    EXPECT_EQ(errorOf<SMTPTransportError>(error).kind(), SMTPTransportError::Kind::replyTooLong);
}

// The client's waits run on the manual clock: the test moves it once the server has gone silent.
void advanceOnceSilent(Exchange& exchange, ManualClock& clock, std::vector<Clock::Duration> steps,
                       std::function<void()> between = {}) {
    asio::co_spawn(
        exchange.context,
        [&, steps]() -> asio::awaitable<void> {
            // Both conditions matter. If the clock moved before the transport slept on it, nobody
            // would be woken, and a sleep begun later would count from the later time and outlast
            // the planned steps.
            while (!exchange.server.silent || clock.sleeperCount() == 0)
                co_await asio::post(exchange.context, asio::use_awaitable);
            for (auto step : steps) {
                clock.advance(step);
                // An expired sleep takes several turns of the loop to pass through the transport
                // and the client, so the effects of one step settle before the next.
                for (int turn = 0; turn < 100; ++turn)
                    co_await asio::post(exchange.context, asio::use_awaitable);
                if (between)
                    between();
            }
        },
        asio::detached);
}

TEST(NetworkSMTPTransport, aSilentServerFailsTheSendWhenTheBoundPasses) {
    auto clock = std::make_shared<ManualClock>();
    Exchange exchange({"S: 220 hi", "C: EHLO localhost", "Z"});
    bool stillWaitingJustBefore = false;
    bool finished = false;
    std::vector<std::uint8_t> message{'x'};
    std::vector<std::string> recipients{"a@example.com"};
    // The two steps bring the clock to 119 and then to 120 seconds, one second short of the bound
    // and exactly on it.
    advanceOnceSilent(exchange, *clock, {smtpTimeBound - std::chrono::seconds(1), std::chrono::seconds(1)},
                      [&] { stillWaitingJustBefore = stillWaitingJustBefore || !finished; });
    auto error = exchange.run(
        [&](NetworkSMTPTransport& transport) -> asio::awaitable<void> {
            try {
                co_await SMTPClient::send(message, "me@example.com", recipients, "t", transport, "localhost");
            } catch (...) {
                // Only notes that the send has ended; the rethrow lets the Exchange still hand the
                // error to the test.
                finished = true;
                throw;
            }
        },
        trustingTheTestAuthority(clock));
    auto timedOut = errorOf<SMTPTransportError>(error);
    EXPECT_EQ(timedOut.kind(), SMTPTransportError::Kind::timedOut);
    EXPECT_EQ(timedOut.userMessage(), "The mail server did not answer within 120 seconds.");
    EXPECT_TRUE(stillWaitingJustBefore);
}

// The greeting and the hello reply each have one whole bound from the moment they are owed: a server that
// sends a byte a second gains nothing by it.
TEST(NetworkSMTPTransport, aServerTricklingAByteASecondFailsTheSendAtTheBound) {
    // At one byte a second, 300 bytes take far longer than the bound of 120 seconds, so the line
    // cannot end before the client gives up.
    const std::string endless(300, 'x');
    struct Case {
        const char* what;
        std::vector<std::string> script;
    };
    // In the second case one whole line of the hello reply arrives before the trickle, which
    // checks that a finished line does not start the bound afresh while the reply is incomplete.
    const Case cases[] = {
        {"the greeting", {"S~ 220 " + endless}},
        {"the hello reply", {"S: 220 hi", "C: EHLO localhost", "S: 250-localhost", "S~ 250-" + endless}},
    };
    for (const auto& test : cases) {
        auto clock = std::make_shared<ManualClock>();
        Exchange exchange(test.script);
        // The server paces its bytes by the same clock that measures the client's bound, so both
        // move together and no real time has to pass.
        exchange.server.trickleClock = clock;
        bool finished = false;
        Clock::Duration trickled{};
        asio::co_spawn(
            exchange.context,
            [&]() -> asio::awaitable<void> {
                // Gives the byte just released time to cross the real socket and be read before
                // the clock moves on.
                auto settle = [&]() -> asio::awaitable<void> {
                    for (int turn = 0; turn < 100; ++turn)
                        co_await asio::post(exchange.context, asio::use_awaitable);
                };
                while (!exchange.server.trickling)
                    co_await asio::post(exchange.context, asio::use_awaitable);
                // Stops at the failure, so trickled ends up as the time the client held out, to
                // the second. The limit of 300 seconds lies well beyond the accepted range.
                while (!finished && trickled < std::chrono::seconds(300)) {
                    co_await settle();
                    clock->advance(std::chrono::seconds(1));
                    trickled += std::chrono::seconds(1);
                    co_await settle();
                }
                for (int second = 0; second < 5; ++second) { // the server's next byte finds the client gone
                    clock->advance(std::chrono::seconds(1));
                    co_await settle();
                }
            },
            asio::detached);
        std::vector<std::uint8_t> message{'x'};
        std::vector<std::string> recipients{"a@example.com"};
        auto error = exchange.run(
            [&](NetworkSMTPTransport& transport) -> asio::awaitable<void> {
                try {
                    co_await SMTPClient::send(message, "me@example.com", recipients, "t", transport,
                                              "localhost");
                } catch (...) {
                    finished = true;
                    throw;
                }
            },
            trustingTheTestAuthority(clock));
        EXPECT_EQ(errorOf<SMTPTransportError>(error).kind(), SMTPTransportError::Kind::timedOut) << test.what;
        // Accepts 120 to 122 seconds. A bound renewed by every byte would overshoot this range,
        // and one that began too early would fall short of it.
        EXPECT_GE(trickled, smtpTimeBound) << test.what;
        EXPECT_LE(trickled, smtpTimeBound + std::chrono::seconds(2)) << test.what;
        EXPECT_EQ(exchange.server.transcript, test.script) << test.what << ": nothing more was sent";
    }
}

TEST(NetworkSMTPTransport, aServerThatNeverStartsTLSFailsTheConnectionWhenTheBoundPasses) {
    auto clock = std::make_shared<ManualClock>();
    asio::io_context context;
    // Port 0 lets the system pick a free port, which the client is given through local_endpoint().
    asio::ip::tcp::acceptor acceptor(context, {asio::ip::make_address("127.0.0.1"), 0});
    // Holds the connection open without reading or writing, so the client's handshake gets no
    // answer. Were the socket dropped, the client would see a closed connection instead of a
    // timeout.
    asio::ip::tcp::socket accepted(context);
    acceptor.async_accept(accepted, [](auto) {});
    asio::co_spawn(
        context,
        [&]() -> asio::awaitable<void> {
            // Waits until the connection is accepted and the transport's bound is running, so that
            // the advance expires a sleep that already exists.
            while (!accepted.is_open() || clock->sleeperCount() == 0)
                co_await asio::post(context, asio::use_awaitable);
            clock->advance(smtpTimeBound);
        },
        asio::detached);
    auto done = asio::co_spawn(context,
                               NetworkSMTPTransport::open("127.0.0.1", acceptor.local_endpoint().port(),
                                                          trustingTheTestAuthority(clock)),
                               asio::use_future);
    context.run();
    try {
        done.get();
        FAIL() << "connected to a server that never answered";
    } catch (const SMTPTransportError& error) {
        EXPECT_EQ(error.kind(), SMTPTransportError::Kind::timedOut);
    }
}

// The bound covers the lookup of the server's name too, and leaves it running rather than wait for it.
TEST(NetworkSMTPTransport, aNameLookupThatNeverEndsFailsTheConnectionWhenTheBoundPasses) {
    testing::SilentNameServer nameServer;
    auto clock = std::make_shared<ManualClock>();
    asio::io_context context;
    asio::co_spawn(
        context,
        [&]() -> asio::awaitable<void> {
            // A query seen by the name server proves that the lookup has started, so the bound
            // runs out during the lookup and not before it.
            while (nameServer.queriesSeen() == 0 || clock->sleeperCount() == 0)
                co_await asio::post(context, asio::use_awaitable);
            clock->advance(smtpTimeBound);
        },
        asio::detached);
    auto done =
        asio::co_spawn(context,
                       NetworkSMTPTransport::open("mail.example", 465,
                                                  trustingTheTestAuthority(clock, nameServer.resolver())),
                       asio::use_future);
    // Measures real time, while the bound itself runs on the manual clock. A transport that waited
    // for the stalled lookup to return would show up here as a long delay.
    auto started = std::chrono::steady_clock::now();
    context.run();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    try {
        done.get();
        FAIL() << "connected without an address";
    } catch (const SMTPTransportError& error) {
        EXPECT_EQ(error.kind(), SMTPTransportError::Kind::timedOut);
    }
    EXPECT_EQ(nameServer.lookupsUnderWay(), 1);
}

TEST(NetworkSMTPTransport, aCancelledCallerStopsWaitingAtOnce) {
    auto clock = std::make_shared<ManualClock>();
    Exchange exchange({"S: 220 hi", "Z"});
    asio::co_spawn(
        exchange.context,
        [&]() -> asio::awaitable<void> {
            // Waits until the second read is pending; the signal then interrupts a wait that is
            // under way, not one still to come.
            while (!exchange.server.silent || clock->sleeperCount() == 0)
                co_await asio::post(exchange.context, asio::use_awaitable);
            // The clock is not advanced in this test, so the read cannot end by its time bound and
            // the error must come from this signal.
            exchange.cancel.emit(asio::cancellation_type::terminal);
        },
        asio::detached);
    auto error = exchange.run(
        [&](NetworkSMTPTransport& transport) -> asio::awaitable<void> {
            co_await transport.readReply();
            // The script holds a single reply, so this second read has nothing to receive and
            // stays pending until it is cancelled.
            co_await transport.readReply();
        },
        trustingTheTestAuthority(clock));
    EXPECT_TRUE(isCancellation(error));
    EXPECT_NO_THROW(errorOf<CancellationError>(error));
}

TEST(NetworkSMTPTransport, refusesACertificateItCannotTrust) {
    struct Case {
        const char* name;
        std::filesystem::path certificate, key;
        std::string host;
        std::string sentence;
    };
    const auto& certificates = TestCertificates::shared();
    // The first certificate fails on its issuer. The other two come from a trusted issuer but do
    // not cover the requested host, once as a name and once as an address. The reasons at the end
    // of the sentences are OpenSSL's own verification texts.
    for (const auto& bad : std::vector<Case>{
             {"untrusted issuer", certificates.stranger, certificates.strangerKey, "localhost",
              "The certificate of localhost was not accepted: unable to get local issuer certificate."},
             {"other host name", certificates.elsewhere, certificates.elsewhereKey, "localhost",
              "The certificate of localhost was not accepted: hostname mismatch."},
             {"other address", certificates.elsewhere, certificates.elsewhereKey, "127.0.0.1",
              "The certificate of 127.0.0.1 was not accepted: IP address mismatch."},
         }) {
        Exchange exchange({"S: 220 hi"}, bad.certificate, bad.key);
        // Set by the client body, which is entered only after open has succeeded; it staying false
        // shows that the refusal came from open itself.
        bool connected = false;
        auto error = exchange.run(
            [&](NetworkSMTPTransport&) -> asio::awaitable<void> {
                connected = true;
                co_return;
            },
            trustingTheTestAuthority(), bad.host);
        EXPECT_FALSE(connected) << bad.name;
        auto failed = errorOf<SMTPTransportError>(error);
        EXPECT_EQ(failed.kind(), SMTPTransportError::Kind::failed) << bad.name;
        EXPECT_EQ(failed.userMessage(), bad.sentence) << bad.name;
        // An empty transcript shows that the refusal came before any SMTP was exchanged.
        EXPECT_TRUE(exchange.server.transcript.empty()) << bad.name;
    }
}

// A server with several names picks its certificate by the name the client asks for; an address is not a name.
TEST(NetworkSMTPTransport, asksForTheServerByItsNameInTheHandshake) {
    const std::pair<std::string, std::optional<std::string>> cases[] = {{"localhost", "localhost"},
                                                                        {"127.0.0.1", std::nullopt}};
    for (const auto& [host, asked] : cases) {
        Exchange exchange({"S: 220 hi"});
        auto error = exchange.run(
            [&](NetworkSMTPTransport& transport) -> asio::awaitable<void> { co_await transport.readReply(); },
            trustingTheTestAuthority(), host);
        EXPECT_FALSE(error) << host;
        EXPECT_EQ(exchange.server.serverName, asked) << host;
    }
}

TEST(NetworkSMTPTransport, failsWithTheReasonWhenItCannotConnect) {
    asio::io_context context;
    // Bound but not listening: connections are refused, and no other test can take the port meanwhile.
    asio::ip::tcp::acceptor closed(context);
    closed.open(asio::ip::tcp::v4());
    closed.bind({asio::ip::make_address("127.0.0.1"), 0});
    // The bind used port 0, so the port actually assigned has to be read back before it can appear
    // in the expected sentence.
    std::uint16_t closedPort = closed.local_endpoint().port();
    struct Case {
        std::string host;
        NetworkSMTPTransport::Options options;
        std::string sentence;
    };
    // All three cases aim at the refusing port, yet only the first reports a refused connection.
    // The empty host and the unreadable trust anchors must therefore be noticed before a
    // connection is attempted.
    for (const auto& bad : std::vector<Case>{
             {"127.0.0.1", trustingTheTestAuthority(),
              "Could not connect to 127.0.0.1 port " + std::to_string(closedPort) + ": Connection refused."},
             {"", trustingTheTestAuthority(), "No mail server host name was given."},
             {"127.0.0.1",
              {"/nonexistent/anchors.pem", nullptr, {}},
              "The trusted certificates could not be loaded: No such file or directory."},
         }) {
        auto done = asio::co_spawn(context, NetworkSMTPTransport::open(bad.host, closedPort, bad.options),
                                   asio::use_future);
        // A context that has run out of work stays stopped, and run() would return at once in the
        // next round, leaving done.get() to wait for good. Restarting before the first run does no
        // harm.
        context.restart();
        context.run();
        try {
            done.get();
            ADD_FAILURE() << bad.sentence;
        } catch (const SMTPTransportError& error) {
            EXPECT_EQ(error.userMessage(), bad.sentence);
        }
    }
}

} // namespace
} // namespace tolmo
