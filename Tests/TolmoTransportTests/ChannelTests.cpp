// Opening channels and putting TLS on them, against listeners on 127.0.0.1 with the tests' own
// authority: which servers are refused, and that every refusal comes from the handshake itself.

#include "TolmoPlatform/Actor.h"
#include "TolmoPlatform/Cancellation.h"
#include "TolmoPlatform/ManualClock.h"
#include "TolmoPlatform/RunBlocking.h"
#include "TolmoPlatform/SystemClock.h"
#include "TolmoPlatform/Task.h"
#include "TolmoTestSupport/OpenDescriptors.h"
#include "TolmoTestSupport/TestCertificates.h"
#include "TolmoTransport/ChannelOpener.h"
#include "TolmoTransport/KeepAlive.h"
#include "TolmoTransport/StartTLSSwitch.h"
#include "TolmoTransport/TransportErrors.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <future>
#include <gtest/gtest.h>
#include <openssl/ssl.h>

namespace tolmo {
namespace {

namespace asio = boost::asio;
using asio::ip::tcp;
using testing::TestCertificates;
using namespace std::chrono_literals;

// A listener that accepts one client and, when given a certificate, completes the server's side of the
// handshake; `handshakeFailed` tells whether the client walked away from it.
struct TLSListener {
    tcp::acceptor acceptor;
    std::optional<asio::ssl::context> tls;
    bool handshakeFailed = false;

    // The acceptor listens from here on, on a free port the system picks, so a client can connect
    // before serve() runs.
    TLSListener(asio::any_io_executor executor, const std::filesystem::path& certificate,
                const std::filesystem::path& key, bool onlyTLS11 = false)
        : acceptor(executor, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)),
          tls(asio::ssl::context::tls_server) {
        tls->use_certificate_chain_file(certificate.string());
        tls->use_private_key_file(key.string(), asio::ssl::context::pem);
        if (onlyTLS11) {
            // Recent OpenSSL releases refuse TLS 1.1 above security level 0. Equal minimum and
            // maximum versions then leave the server nothing newer to offer.
            SSL_CTX_set_security_level(tls->native_handle(), 0);
            SSL_CTX_set_min_proto_version(tls->native_handle(), TLS1_1_VERSION);
            SSL_CTX_set_max_proto_version(tls->native_handle(), TLS1_1_VERSION);
        }
    }

    std::uint16_t port() const { return acceptor.local_endpoint().port(); }

    // Serves a single client and ends. The accept stands outside the try, so its failure reaches
    // whoever awaits the task, while TLS failures only set the flag.
    asio::awaitable<void> serve() {
        asio::ssl::stream<tcp::socket> stream(co_await acceptor.async_accept(asio::use_awaitable), *tls);
        try {
            co_await stream.async_handshake(asio::ssl::stream_base::server, asio::use_awaitable);
            std::array<char, 16> buffer;
            // A failed read sets handshakeFailed too, so a client that accepts the server must
            // send at least one byte before it closes; secureAgainst() does.
            co_await stream.async_read_some(asio::buffer(buffer), asio::use_awaitable);
        } catch (const boost::system::system_error&) {
            handshakeFailed = true;
        }
    }
};

asio::awaitable<std::shared_ptr<NetworkChannel>> openLocal(std::uint16_t port, Clock& clock) {
    co_return co_await ChannelOpener::network().open("127.0.0.1", port, clock);
}

TEST(ChannelOpener, aPortThatRefusesFailsTheOpeningWithItsReason) {
    SystemClock clock;
    asio::io_context context;
    std::uint16_t closedPort;
    {
        // Takes a free port and gives it back at the end of the block, which leaves a port number
        // where nothing listens.
        tcp::acceptor probe(context, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
        closedPort = probe.local_endpoint().port();
    }
    try {
        // The error of the coroutine comes out of runBlocking, so it can be caught here.
        runBlocking(context, [&]() { return openLocal(closedPort, clock); });
        FAIL() << "opened a closed port";
    } catch (const ChannelOpeningError& error) {
        EXPECT_EQ(error.userMessage(), "Could not connect to 127.0.0.1 port " + std::to_string(closedPort) +
                                           ": Connection refused.");
    }
}

TEST(ChannelOpener, itsConnectionIsNotInheritedByProgramsWeStart) {
    SystemClock clock;
    asio::io_context context;
    tcp::acceptor listener(context, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
    auto channel = runBlocking(context, [&]() { return openLocal(listener.local_endpoint().port(), clock); });
    // Only the client's end has the listener's port as its peer. The listener has no peer, and
    // nothing accepts the connection, which the kernel completes by itself, so exactly one
    // descriptor is expected.
    auto connections = testing::socketsWithPeerPort(listener.local_endpoint().port());
    ASSERT_EQ(connections.size(), 1u);
    EXPECT_TRUE(testing::isCloseOnExec(connections[0]));
    channel->close();
}

// A connection left silent for long (an IDLE watch) is probed, so a peer that vanished without a word is
// noticed within about two minutes of silence: 60 s, then 3 probes 20 s apart.
TEST(ChannelOpener, itsConnectionProbesASilentPeer) {
    SystemClock clock;
    asio::io_context context;
    tcp::acceptor listener(context, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
    auto channel = runBlocking(context, [&]() { return openLocal(listener.local_endpoint().port(), clock); });
    const auto settings = keepAliveOf(channel->socket().native_handle());
    // The first check compares the socket with the defaults, the next ones pin the defaults
    // themselves, so a changed default does not pass unnoticed. The numbers agree with each other:
    // 60 + 3 * 20 = 120 seconds, the user time-out.
    EXPECT_EQ(settings, KeepAliveSettings{});
    EXPECT_EQ(settings.idle, std::chrono::seconds(60));
    EXPECT_EQ(settings.interval, std::chrono::seconds(20));
    EXPECT_EQ(settings.probes, 3);
    EXPECT_EQ(settings.userTimeout, std::chrono::seconds(120));
    channel->close();
}

TEST(ChannelOpener, aLookupThatNeverAnswersIsLeftWhenTheBoundPasses) {
    ManualClock clock;
    // A resolver that blocks until the test ends, like a name server that never answers.
    auto release = std::make_shared<std::promise<void>>();
    std::shared_future<void> released = release->get_future().share();
    // The lambda holds its own copy of the shared future, so each copy of the resolver waits for
    // the same release.
    auto hanging = [released](const std::string&, std::uint16_t) -> ResolvedEndpoints {
        released.wait();
        return {};
    };
    runBlocking([&]() -> asio::awaitable<void> {
        // The opening runs as a task of its own, so that this coroutine stays free to move the
        // clock.
        auto opening = Task<std::shared_ptr<NetworkChannel>>::start(
            co_await asio::this_coro::executor, [&]() -> asio::awaitable<std::shared_ptr<NetworkChannel>> {
                co_return co_await ChannelOpener::network(hanging).open("mail.example.test", 993, clock);
            });
        // The clock may move only once the opening sleeps on it. Advanced earlier, the time would
        // pass before the bound began to count.
        while (clock.sleeperCount() < 1)
            co_await asio::post(co_await asio::this_coro::executor, asio::use_awaitable);
        clock.advance(119s);
        // One turn of the loop lets an opening that gave up too early show it before the check.
        co_await asio::post(co_await asio::this_coro::executor, asio::use_awaitable);
        EXPECT_FALSE(opening.isFinished());
        // 119 + 1 = 120 seconds, exactly the bound.
        clock.advance(1s);
        try {
            co_await opening.value();
            ADD_FAILURE() << "opened";
        } catch (const ChannelOpeningError& error) {
            EXPECT_EQ(error.userMessage(),
                      "The connection to mail.example.test port 993 was not made within 120 seconds.");
        }
    });
    // The resolver was blocked until now, so the failure above cannot have come from the lookup
    // returning.
    release->set_value();
}

TEST(ChannelOpener, aNameThatDoesNotResolveFailsTheOpening) {
    // This clock never moves, so the error can only come from the lookup, and it must arrive as
    // the NameLookupError that was thrown.
    ManualClock clock;
    auto unknown = [](const std::string& host, std::uint16_t) -> ResolvedEndpoints {
        throw NameLookupError(host, "no such host");
    };
    auto opener = ChannelOpener::network(unknown);
    EXPECT_THROW(runBlocking([&]() { return opener.open("nowhere.test", 993, clock); }), NameLookupError);
}

TEST(ChannelOpener, aHandedChannelIsGivenOutWithoutATimeLimit) {
    asio::io_context context;
    // The socket is not connected, which shows that a handing opener makes no connection of its
    // own.
    auto channel =
        std::make_shared<NetworkChannel>(tcp::socket(context), asio::make_strand(context.get_executor()));
    auto opener = ChannelOpener::handing(channel);
    EXPECT_EQ(opener.connectTimeout(), std::nullopt);
    EXPECT_EQ(ChannelOpener::network().connectTimeout(), Clock::Duration(120s));
    ManualClock clock;
    // Comparing the pointers checks that the very same channel comes back; the host and port given
    // here play no part.
    EXPECT_EQ(runBlocking(context, [&]() { return opener.open("ignored", 1, clock); }), channel);
}

// Opens a channel to the listener and puts TLS on it for `host`; the error it ends with, if any.
std::exception_ptr secureAgainst(TLSListener& listener, asio::io_context& context, const std::string& host) {
    SystemClock clock;
    auto tls = TLSClient::trusting(TestCertificates::shared().authority);
    std::exception_ptr failure;
    runBlocking(context, [&]() -> asio::awaitable<void> {
        // The server side runs beside the client on the same loop, since each waits for the other
        // during the handshake. It refers to the listener, so it has to end before this function
        // returns.
        auto server = Task<void>::start(context.get_executor(), [&]() { return listener.serve(); });
        auto channel = co_await openLocal(listener.port(), clock);
        try {
            // The channel is used on its own executor, both for the switch and for the write
            // below.
            co_await Actor::runOn(channel->executor(), [&]() -> asio::awaitable<void> {
                co_await StartTLSSwitch::switchToTLS(*channel, {}, tls, host);
            });
            EXPECT_TRUE(channel->isSecured());
            // This byte ends the read in TLSListener::serve(), which would otherwise report a
            // failure when the channel closes.
            std::uint8_t byte = 'x';
            co_await Actor::runOn(channel->executor(), [&]() -> asio::awaitable<void> {
                co_await channel->write({&byte, 1});
            });
        } catch (...) {
            // The error is kept instead of handled here, because co_await is not allowed in a
            // catch block and the server must still be awaited.
            failure = std::current_exception();
        }
        // Closing comes before the wait: after a refusal the server may still expect handshake
        // bytes, and the closed connection is what ends it.
        channel->close();
        co_await server.value();
    });
    return failure;
}

TEST(TLS, aServerWithACertificateOfTheTestAuthorityForItsAddressIsAccepted) {
    asio::io_context context;
    const auto& certificates = TestCertificates::shared();
    // The server certificate covers both names. Each gets a new listener, since one serves a
    // single client.
    for (std::string host : {"127.0.0.1", "localhost"}) {
        TLSListener listener(context.get_executor(), certificates.server, certificates.serverKey);
        EXPECT_EQ(secureAgainst(listener, context, host), nullptr) << host;
        EXPECT_FALSE(listener.handshakeFailed);
    }
}

TEST(TLS, eachUntrustworthyServerIsRefusedInTheHandshake) {
    const auto& certificates = TestCertificates::shared();
    // One server the client must refuse. A null refusal means that the handshake fails over the
    // protocol version, before any certificate is judged, so there is no sentence to compare.
    struct Case {
        const char* what;
        std::filesystem::path certificate, key;
        bool onlyTLS11;
        const char* refusal; // the sentence, when the certificate is what failed
    };
    const Case cases[] = {
        {"another host's certificate", certificates.elsewhere, certificates.elsewhereKey, false,
         "The certificate of localhost was not accepted: hostname mismatch."},
        {"an untrusted authority", certificates.stranger, certificates.strangerKey, false,
         "The certificate of localhost was not accepted: unable to get local issuer certificate."},
        {"an expired certificate", certificates.expired, certificates.expiredKey, false,
         "The certificate of localhost was not accepted: certificate has expired."},
        {"only TLS 1.1", certificates.server, certificates.serverKey, true, nullptr},
    };
    for (const auto& test : cases) {
        asio::io_context context;
        TLSListener listener(context.get_executor(), test.certificate, test.key, test.onlyTLS11);
        // The name is localhost in each case, so the certificate made for another host fails on
        // its name alone.
        auto failure = secureAgainst(listener, context, "localhost");
        // Rethrowing a null pointer is not allowed, so an accepted server has to end the test
        // here.
        ASSERT_NE(failure, nullptr) << test.what;
        try {
            std::rethrow_exception(failure);
        } catch (const TLSSetupError& error) {
            // With a null refusal the expected text is empty, so a TLS 1.1 server that was refused
            // with a certificate sentence fails the test.
            EXPECT_EQ(error.userMessage(), test.refusal ? test.refusal : "") << test.what;
        } catch (const boost::system::system_error& error) {
            // A plain system error is right only for the TLS 1.1 case; a certificate that fails
            // must give its sentence.
            EXPECT_EQ(test.refusal, nullptr) << test.what << ": " << error.what();
        }
        // The server saw its side break off as well, so the client did not finish the handshake
        // and complain afterwards.
        EXPECT_TRUE(listener.handshakeFailed) << test.what;
    }
}

TEST(StartTLSSwitch, bytesAfterTheGoAheadAreRefusedAndTheChannelClosed) {
    asio::io_context context;
    const auto& certificates = TestCertificates::shared();
    TLSListener listener(context.get_executor(), certificates.server, certificates.serverKey);
    SystemClock clock;
    runBlocking(context, [&]() -> asio::awaitable<void> {
        // Takes the bare socket instead of calling serve(), so the test can see exactly what the
        // client sends.
        auto accepted = Task<std::shared_ptr<tcp::socket>>::start(
            context.get_executor(), [&]() -> asio::awaitable<std::shared_ptr<tcp::socket>> {
                co_return std::make_shared<tcp::socket>(
                    co_await listener.acceptor.async_accept(asio::use_awaitable));
            });
        auto channel = co_await openLocal(listener.port(), clock);
        auto server = co_await accepted.value();
        // These bytes never travel over the connection. They stand for plaintext the client had
        // already read behind the server's go-ahead, which somebody on the path could have put
        // there.
        std::vector<std::uint8_t> injected{'*', ' ', 'O', 'K', '\r', '\n'};
        try {
            co_await Actor::runOn(channel->executor(), [&]() -> asio::awaitable<void> {
                co_await StartTLSSwitch::switchToTLS(
                    *channel, injected, TLSClient::trusting(certificates.authority), "localhost");
            });
            ADD_FAILURE() << "switched";
        } catch (const StartTLSSwitch::Refusal& refusal) {
            // The exact refusal is compared, so another reason for not switching would not pass.
            EXPECT_EQ(refusal, StartTLSSwitch::Refusal::plaintextAfterAnswer());
            EXPECT_EQ(refusal.userMessage(), "The server sent unencrypted data after agreeing to encrypt the "
                                             "connection, so the connection was closed.");
        }
        EXPECT_FALSE(channel->isSecured());
        std::array<char, 16> buffer;
        boost::system::error_code code;
        // redirect_error stores the failure in code instead of throwing it. Had the client begun a
        // handshake, its first bytes would arrive here and code would hold no error.
        co_await server->async_read_some(asio::buffer(buffer),
                                         asio::redirect_error(asio::use_awaitable, code));
        EXPECT_EQ(code, asio::error::eof) << "the client closed without a handshake";
    });
}

} // namespace
} // namespace tolmo
