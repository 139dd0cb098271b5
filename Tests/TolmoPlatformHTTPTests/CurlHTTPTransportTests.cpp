/*
 * Checks the curl transport against real sockets on this machine: what reaches the server, what
 * comes back, and which kind of error stands for each failure. Most tests start a fake server with
 * a handler, send a request through the blocking helper send(), and compare the outcome with the
 * requests the server recorded. The secure tests use a small TLS server and certificates made by a
 * script, while the lookup tests put in a name resolver of their own. The last test checks the
 * address rule directly, without any connection.
 */
#include "TolmoFakeHTTPServer/FakeHTTPServer.h"
#include "TolmoPlatform/Cancellation.h"
#include "TolmoPlatform/CurlHTTPTransport.h"
#include "TolmoPlatform/HTTPAddress.h"
#include "TolmoPlatform/HTTPTransportError.h"
#include "TolmoPlatform/RunBlocking.h"
#include "TolmoTestSupport/OpenDescriptors.h"
#include "TolmoTestSupport/SilentNameServer.h"
#include "TolmoTestSupport/TemporaryDirectory.h"

#include <atomic>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <cstdlib>
#include <gtest/gtest.h>
#include <thread>

namespace tolmo {
namespace {

using testing::FakeHTTPServer;
using testing::FakeRequest;
using testing::FakeResponse;
using Kind = HTTPTransportError::Kind;

// The allowance is needed because the fake server speaks plain http, which a transport refuses by
// default.
CurlHTTPTransport loopbackTransport() {
    return CurlHTTPTransport({.allowLoopbackHTTP = true, .trustAnchorsFile = {}, .nameResolver = {}});
}

// Runs the coroutine to its end on behalf of a plain test function. The lambda may capture by
// reference because runBlocking() returns only once the answer or the exception is there.
HTTPResponse send(HTTPTransport& transport, HTTPRequest request) {
    return runBlocking([&]() { return transport.send(std::move(request)); });
}

// Sets the address alone; method, headers and time-out keep their defaults until a test changes
// them.
HTTPRequest get(std::string url) {
    HTTPRequest request;
    request.url = std::move(url);
    return request;
}

// The kind of transport error a request fails with, or nothing when it got an answer.
std::optional<Kind> failureOf(HTTPTransport& transport, HTTPRequest request) {
    // Only transport errors are turned into a value. Any other exception passes through and fails
    // the test that called.
    try {
        send(transport, std::move(request));
        return std::nullopt;
    } catch (const HTTPTransportError& error) {
        return error.kind();
    }
}

TEST(CurlHTTPTransport, EveryStatusIsAnAnswerWithItsBody) {
    struct Case {
        int status;
        std::string body;
    };
    const Case cases[] = {{200, ""},
                          {200, "{\"a\":1}"},
                          {401, "{\"error\":\"x\"}"},
                          {404, "missing"},
                          {410, "{\"error\":{\"code\":410}}"},
                          {500, "<html>oops</html>"}};
    // Each case has a server of its own, since the handler answers with that case's status and
    // body. Were an error status thrown instead of returned, send() would leave the loop and fail
    // the test.
    for (const auto& c : cases) {
        FakeHTTPServer server([&](const FakeRequest&) { return FakeResponse::json(c.status, c.body); });
        auto transport = loopbackTransport();
        HTTPResponse response = send(transport, get(server.address("/x")));
        EXPECT_EQ(response.status, c.status);
        EXPECT_EQ(response.text(), c.body);
    }
}

TEST(CurlHTTPTransport, SendsMethodHeadersAndBodyAsGiven) {
    FakeHTTPServer server([](const FakeRequest&) { return FakeResponse::json(200, "{}"); });
    auto transport = loopbackTransport();
    HTTPRequest request = get(server.address("/token?x=1"));
    request.method = "POST";
    request.headers = {{"Content-Type", "application/x-www-form-urlencoded"},
                       {"Authorization", "Bearer abc"}};
    request.setBody("a=1&b=2");
    send(transport, request);

    // send() took a copy, so the request is still whole here and can be changed and sent again to
    // the same address.
    request.method = "PATCH";
    request.headers = {{"Content-Type", "application/json"}};
    request.setBody("{\"status\":\"completed\"}");
    send(transport, request);

    auto requests = server.requests();
    // An assertion that stops the test, because the lines below index into the list.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, "/token?x=1");
    EXPECT_EQ(requests[0].header("content-type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(requests[0].header("authorization"), "Bearer abc");
    // A missing header reads as an empty string. libcurl can add "Expect: 100-continue" to a POST
    // by itself, and then waits for the server before sending the body; no such header may arrive.
    EXPECT_EQ(requests[0].header("expect"), "");
    EXPECT_EQ(requests[0].body, "a=1&b=2");
    EXPECT_EQ(requests[1].method, "PATCH");
    EXPECT_EQ(requests[1].body, "{\"status\":\"completed\"}");
}

TEST(CurlHTTPTransport, ARequestThatWouldNotGoOutAsBuiltIsRefusedBeforeAnythingIsSent) {
    FakeHTTPServer server([](const FakeRequest&) { return FakeResponse::json(200, "{}"); });
    auto transport = loopbackTransport();
    struct Case {
        std::string method;
        std::pair<std::string, std::string> header;
        std::string reason;
    };
    const std::string badMethod = "its method is not an HTTP token";
    const std::string badName = "a header name is not an HTTP token";
    const std::string badValue = "a header value holds a line break";
    // Each row breaks one rule and keeps the other parts valid, so the reason in the message can
    // only come from that rule. The last value is built with its length of 3, as a plain literal
    // would end at the zero byte and leave just "a".
    const Case cases[] = {
        {"GET / HTTP/1.1\r\nX-Injected: yes\r\n\r\nGET", {"X-Fine", "ok"}, badMethod},
        {"GET\n", {"X-Fine", "ok"}, badMethod},
        {"GE T", {"X-Fine", "ok"}, badMethod},
        {"", {"X-Fine", "ok"}, badMethod},
        {"GET", {"X-Test\r\nInjected", "yes"}, badName},
        {"GET", {"X Test", "yes"}, badName},
        {"GET", {"X-Test:", "yes"}, badName},
        {"GET", {"", "yes"}, badName},
        {"GET", {"X-Test", "a\r\nInjected: yes"}, badValue},
        {"GET", {"X-Test", "a\nb"}, badValue},
        {"GET", {"X-Test", std::string("a\0b", 3)}, badValue},
    };
    for (const auto& c : cases) {
        HTTPRequest request = get(server.address("/"));
        request.method = c.method;
        request.headers = {c.header};
        try {
            send(transport, request);
            // Reached only if the request went out. It records the failure without throwing, so
            // the remaining cases still run.
            ADD_FAILURE() << c.reason;
        } catch (const HTTPTransportError& error) {
            EXPECT_EQ(error.kind(), Kind::refusedBeforeSending);
            EXPECT_EQ(error.userMessage(),
                      "The request was refused before anything was sent: " + c.reason + ".");
        }
    }
    // Counted after all eleven cases: a request that had gone out, even in part of them, would
    // show up here.
    EXPECT_EQ(server.requestCount(), 0u);
    // Every token character is fine, in a method and in a name.
    HTTPRequest unusual = get(server.address("/"));
    // Guards against a check that is too strict: the punctuation in this name is allowed in an
    // HTTP token, and the tab in the value is not a line break.
    unusual.method = "M-SEARCH";
    unusual.headers = {{"X-A!#$%&'*+.^_`|~9", "v\tw"}};
    EXPECT_EQ(send(transport, unusual).status, 200);
    ASSERT_EQ(server.requestCount(), 1u);
    EXPECT_EQ(server.requests()[0].method, "M-SEARCH");
}

// Google's answers take a few MB at most: a larger one is refused as it arrives, not held in memory.
TEST(CurlHTTPTransport, AnAnswerBeyondItsBoundsFailsWithTheBound) {
    // The expected messages below spell this number out, so change them together.
    constexpr std::size_t limit = 1000;
    FakeHTTPServer server([&](const FakeRequest& request) {
        if (request.path() == "/at-limit")
            return FakeResponse::json(200, std::string(limit, 'a'));
        if (request.path() == "/over-limit")
            return FakeResponse::json(200, std::string(limit + 1, 'a'));
        // These two answers are written out raw. The first has no Content-Length and ends when the
        // connection closes, so the bound can only be noticed by counting bytes as they arrive. In
        // the second the padding alone is as long as the header bound, and the status line and the
        // header's name carry it past.
        FakeResponse response;
        if (request.path() == "/over-limit-without-length")
            response.raw = "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + std::string(limit + 1, 'a');
        else
            response.raw =
                "HTTP/1.1 200 OK\r\nX-Padding: " + std::string(CurlHTTPTransport::maximumHeaderBytes, 'p') +
                "\r\nContent-Length: 0\r\n\r\n";
        return response;
    });
    CurlHTTPTransport transport(
        {.allowLoopbackHTTP = true, .trustAnchorsFile = {}, .nameResolver = {}, .maximumBodyBytes = limit});
    // The bound is inclusive: 1000 bytes arrive whole, and 1001 in the next case fail.
    EXPECT_EQ(send(transport, get(server.address("/at-limit"))).body.size(), limit);
    const std::pair<const char*, std::string> cases[] = {
        {"/over-limit", "its body passed 1000 bytes"},
        {"/over-limit-without-length", "its body passed 1000 bytes"},
        {"/large-headers", "its headers passed 65536 bytes"},
    };
    for (const auto& [path, reason] : cases) {
        try {
            send(transport, get(server.address(path)));
            ADD_FAILURE() << path;
        } catch (const HTTPTransportError& error) {
            EXPECT_EQ(error.kind(), Kind::answerTooLarge) << path;
            EXPECT_EQ(error.userMessage(),
                      "The server's answer was larger than the client accepts: " + reason + ".");
        }
    }
}

TEST(CurlHTTPTransport, RedirectIsReturnedNotFollowedAndCookiesAreNotKept) {
    FakeHTTPServer server([](const FakeRequest& request) {
        // Any other path answers 200 with a body, so a redirect that was followed would give a
        // different status as well as a second path in the server's record.
        if (request.path() == "/moved") {
            FakeResponse response = FakeResponse::json(302, "");
            response.headers = {{"Location", "/elsewhere"}, {"Set-Cookie", "session=1"}};
            return response;
        }
        return FakeResponse::json(200, "elsewhere");
    });
    auto transport = loopbackTransport();
    HTTPRequest request = get(server.address("/moved"));
    request.headers = {{"Authorization", "Bearer secret"}};
    EXPECT_EQ(send(transport, request).status, 302);
    // The second round is what tests the cookie: a transport that kept "session=1" from the first
    // answer would send it now.
    EXPECT_EQ(send(transport, request).status, 302);
    auto requests = server.requests();
    // Exactly one request for each send; a followed redirect would add more.
    ASSERT_EQ(requests.size(), 2u);
    for (const auto& seen : requests) {
        EXPECT_EQ(seen.path(), "/moved");
        EXPECT_EQ(seen.header("cookie"), "");
    }
}

TEST(CurlHTTPTransport, FailuresWithoutAnAnswerHaveTheirKind) {
    // Answers after 700 ms, well past the 200 ms the slow request allows, so the time-out comes
    // first.
    FakeHTTPServer silent([](const FakeRequest&) {
        FakeResponse response = FakeResponse::json(200, "{}");
        response.delay = std::chrono::milliseconds(700);
        return response;
    });
    // Takes the request and closes without a word, which must count as a bad answer and not as a
    // missing connection.
    FakeHTTPServer dropping([](const FakeRequest&) {
        FakeResponse response;
        response.dropConnection = true;
        return response;
    });
    FakeHTTPServer garbage([](const FakeRequest&) {
        FakeResponse response;
        response.raw = "this is not HTTP\r\n\r\n";
        return response;
    });
    FakeHTTPServer plain([](const FakeRequest&) { return FakeResponse::json(200, "{}"); });

    auto transport = loopbackTransport();
    HTTPRequest slow = get(silent.address("/"));
    slow.timeout = std::chrono::milliseconds(200);

    // Nothing listens on this port, so the connection is refused at once.
    EXPECT_EQ(failureOf(transport, get("http://127.0.0.1:" + std::to_string(testing::unusedPort()) + "/")),
              Kind::notConnected);
    EXPECT_EQ(failureOf(transport, slow), Kind::timedOut);
    EXPECT_EQ(failureOf(transport, get(dropping.address("/"))), Kind::badServerResponse);
    EXPECT_EQ(failureOf(transport, get(garbage.address("/"))), Kind::badServerResponse);
    // An https request to a server that speaks plain HTTP: the TLS handshake fails.
    EXPECT_EQ(failureOf(transport, get("https://127.0.0.1:" + std::to_string(plain.port()) + "/")),
              Kind::secureConnectionFailed);
}

TEST(CurlHTTPTransport, ItsConnectionIsNotInheritedByProgramsWeStart) {
    // The handler is given to the server's constructor, before the port is known, so it reads the
    // port from here. It is filled in below, ahead of the first request, and is atomic because the
    // handler may run on another thread.
    std::atomic<unsigned short> port{0};
    std::vector<int> connections;
    bool allCloseOnExec = true;
    FakeHTTPServer server([&](const FakeRequest&) {
        // The transfer is under way: its socket is the one connected to this server.
        connections = testing::socketsWithPeerPort(port);
        // Looked at from inside the handler because the client's socket is sure to be open while
        // its request waits for an answer.
        for (int fd : connections)
            allCloseOnExec = allCloseOnExec && testing::isCloseOnExec(fd);
        return FakeResponse::json(200, "{}");
    });
    port = server.port();
    auto transport = loopbackTransport();
    send(transport, get(server.address("/")));
    // Without this check an empty list would pass, since allCloseOnExec starts out true and would
    // never be tested against a socket.
    EXPECT_EQ(connections.size(), 1u);
    EXPECT_TRUE(allCloseOnExec);
}

// The request's time-out covers the lookup of the server's name, which is left running when it fires.
TEST(CurlHTTPTransport, ANameLookupThatNeverEndsTimesOutWithTheRequest) {
    // Takes queries and leaves them unanswered, which holds the transport in the lookup before it
    // has any address to connect to.
    testing::SilentNameServer nameServer;
    CurlHTTPTransport transport(
        {.allowLoopbackHTTP = false, .trustAnchorsFile = {}, .nameResolver = nameServer.resolver()});
    HTTPRequest request = get("https://oauth2.example/token");
    request.timeout = std::chrono::milliseconds(300);
    auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(failureOf(transport, request), Kind::timedOut);
    // The limit is 300 ms; two seconds leaves room for a slow machine and still fails if the
    // transport waits for the lookup itself.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
    // One query shows that the time ran out during the lookup and not before it began.
    EXPECT_EQ(nameServer.queriesSeen(), 1);
    EXPECT_EQ(nameServer.lookupsUnderWay(), 1);
}

TEST(CurlHTTPTransport, OnlyHTTPSLeavesTheMachine) {
    FakeHTTPServer server([](const FakeRequest&) { return FakeResponse::json(200, "{}"); });
    // Built with the defaults, as opposed to the loopback transport beside it.
    CurlHTTPTransport strict;
    auto loopback = loopbackTransport();
    // Refused even with the loopback allowance on. "127.0.0.1.example.com" begins like the
    // loopback address but is a name elsewhere, which catches a check that compares only the
    // beginning; "localhost" is a name too, and only the numeric address is let through.
    const std::string refused[] = {"file:///etc/passwd",
                                   "ftp://127.0.0.1/x",
                                   "http://example.com/x",
                                   "http://127.0.0.1.example.com/x",
                                   "http://localhost/x",
                                   "not an address",
                                   ""};
    for (const auto& address : refused) {
        EXPECT_EQ(failureOf(loopback, get(address)), Kind::refusedBeforeSending) << address;
    }
    // Without the test allowance even loopback http is refused, before anything is sent.
    try {
        send(strict, get(server.address("/")));
        ADD_FAILURE() << "sent over plain http";
    } catch (const HTTPTransportError& error) {
        EXPECT_EQ(error.userMessage(),
                  "The request was refused before anything was sent: only https addresses are allowed.");
    }
    // Only the strict transport was pointed at this server, so zero shows that its refusal came
    // before any request.
    EXPECT_EQ(server.requestCount(), 0u);
}

// One https answer from 127.0.0.1 with the given certificate, served on a thread of its own.
class TLSServer {
public:
    // Port 0 lets the system pick a free port, so servers do not collide. The acceptor is already
    // listening when the constructor returns, so a client may connect before the thread gets to
    // accept().
    TLSServer(const std::filesystem::path& certificate, const std::filesystem::path& key)
        : tls_(boost::asio::ssl::context::tls_server),
          acceptor_(context_, {boost::asio::ip::make_address("127.0.0.1"), 0}) {
        tls_.use_certificate_chain_file(certificate.string());
        tls_.use_private_key_file(key.string(), boost::asio::ssl::context::pem);
        // Started last, once the certificate and key are loaded, because the thread uses both at
        // its first connection.
        thread_ = std::thread([this] { serveOne(); });
    }
    ~TLSServer() {
        // A client that never came would leave the thread waiting: come ourselves.
        if (!accepted_) {
            // This connection releases accept(). The socket closes at the end of the block, so the
            // handshake on the thread fails and the thread ends, letting join() return.
            boost::asio::io_context context;
            boost::asio::ip::tcp::socket self(context);
            boost::system::error_code ignored;
            self.connect(acceptor_.local_endpoint(), ignored);
        }
        // The thread uses the members below, so it must be finished before they go; destroying a
        // thread that is still joinable would also end the program.
        thread_.join();
    }

    unsigned short port() const { return acceptor_.local_endpoint().port(); }
    std::string address() const { return "https://127.0.0.1:" + std::to_string(port()) + "/"; }

private:
    // Serves a single connection, so a test needs a new TLSServer for each request. After
    // accept(), errors go into a code and not an exception, because an exception leaving the
    // thread would end the whole program.
    void serveOne() {
        boost::asio::ssl::stream<boost::asio::ip::tcp::socket> stream(acceptor_.accept(), tls_);
        accepted_ = true;
        boost::system::error_code error;
        stream.handshake(boost::asio::ssl::stream_base::server, error);
        // Expected in the cases where the client turns the certificate down: there is no one left
        // to answer.
        if (error)
            return;
        std::string head;
        // Reads to the blank line that ends the headers, which is the whole request for the GETs
        // sent here; a body would not be waited for.
        boost::asio::read_until(stream, boost::asio::dynamic_buffer(head), "\r\n\r\n", error);
        // The length must match the body, here the 2 bytes of "ok".
        const std::string answer = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";
        boost::asio::write(stream, boost::asio::buffer(answer), error);
        stream.shutdown(error);
    }

    // Declared before the acceptor, which is built on it: members are created in this order and
    // destroyed in reverse.
    boost::asio::io_context context_;
    boost::asio::ssl::context tls_;
    boost::asio::ip::tcp::acceptor acceptor_;
    // Written by the serving thread and read by the destructor, hence atomic.
    std::atomic<bool> accepted_{false};
    std::thread thread_;
};

// A folder of the test authority and its server certificates.
struct Certificates {
    Certificates() {
        // The folder is quoted so that a path with spaces stays one argument to the shell.
        // system() waits for the script, so the files are there once the constructor is done.
        std::string command =
            std::string(TOLMO_SOURCE_DIR) + "/scripts/test-certificates '" + folder.path().string() + "'";
        // EXPECT and not ASSERT, because the fatal form returns from the function and does not
        // compile in a constructor. A failed script therefore lets the test go on.
        EXPECT_EQ(std::system(command.c_str()), 0);
    }
    // Only joins the path; a misspelt name shows up when the file is loaded.
    std::filesystem::path at(const char* name) const { return folder.path() / name; }

    testing::TemporaryDirectory folder;
};

// The server is proved by its certificate: issued by a trusted authority for the address asked for, and
// still valid. A refusal says which of these failed.
TEST(CurlHTTPTransport, AnswersOnlyFromAServerItsCertificateProves) {
    Certificates certificates;
    const auto at = [&](const char* name) { return certificates.at(name); };
    CurlHTTPTransport trustingTheTestAuthority(
        {.allowLoopbackHTTP = false, .trustAnchorsFile = at("ca.pem"), .nameResolver = {}});
    // Relies on the system's own store, which knows nothing of the test authority.
    CurlHTTPTransport trustingTheSystem;
    const std::string refused = "A secure connection to the server could not be made: ";
    // The transport is held by reference, so both transports above must outlive the cases.
    struct Case {
        const char* name;
        std::filesystem::path certificate, key;
        CurlHTTPTransport& transport;
        std::optional<std::string> failure;
    };
    // The first and last rows use the same certificate and differ only in the transport, so the
    // refusal in the last can come only from whom that transport trusts. The rows between keep the
    // transport and change the certificate.
    const Case cases[] = {
        {"trusted", at("server.pem"), at("server.key"), trustingTheTestAuthority, std::nullopt},
        {"unknown authority", at("stranger.pem"), at("stranger.key"), trustingTheTestAuthority,
         refused + "its certificate was not issued by a trusted authority."},
        {"other host", at("elsewhere.pem"), at("elsewhere.key"), trustingTheTestAuthority,
         refused + "its certificate is not for this server's name."},
        {"expired", at("expired.pem"), at("expired.key"), trustingTheTestAuthority,
         refused + "its certificate has expired."},
        {"authority not in the system store", at("server.pem"), at("server.key"), trustingTheSystem,
         refused + "its certificate was not issued by a trusted authority."},
    };
    for (const auto& c : cases) {
        TLSServer server(c.certificate, c.key);
        // Stays empty when an answer arrives, so one comparison covers both outcomes: the trusted
        // row expects nothing, the others their exact message.
        std::optional<std::string> failure;
        try {
            send(c.transport, get(server.address()));
        } catch (const HTTPTransportError& error) {
            EXPECT_EQ(error.kind(), Kind::secureConnectionFailed) << c.name;
            failure = error.userMessage();
        }
        EXPECT_EQ(failure, c.failure) << c.name;
    }
}

// libcurl connects where the program's own lookup found the server (a name the system knows nothing of),
// and checks the certificate against the name asked for.
TEST(CurlHTTPTransport, ReachesANamedServerAtTheAddressesItsLookupFound) {
    Certificates certificates;
    // The same certificate was refused in the test above, where the address was 127.0.0.1. Here
    // the request asks for mail.elsewhere.test, the name it was issued for, so it must pass
    // although the connection goes to the same loopback address.
    TLSServer server(certificates.at("elsewhere.pem"), certificates.at("elsewhere.key"));
    std::vector<std::string> lookedUp;
    CurlHTTPTransport transport(
        {.allowLoopbackHTTP = false,
         .trustAnchorsFile = certificates.at("ca.pem"),
         .nameResolver = [&](const std::string& host, std::uint16_t port) {
             // Runs while send() is under way and writes to a local of the test, which is still
             // alive because send() blocks until the answer is there.
             lookedUp.push_back(host + ":" + std::to_string(port));
             return ResolvedEndpoints{{boost::asio::ip::make_address("127.0.0.1"), port}};
         }});
    // The name is written with its port so that it serves both as part of the address and as the
    // entry the resolver is expected to record.
    std::string named = "mail.elsewhere.test:" + std::to_string(server.port());
    HTTPResponse response = send(transport, get("https://" + named + "/"));
    EXPECT_EQ(response.status, 200);
    // Exactly one lookup, for the host and port of the address. The name cannot be reached any
    // other way, so the 200 above shows that the resolver's address was used.
    EXPECT_EQ(lookedUp, std::vector<std::string>{named});
}

TEST(CurlHTTPTransport, CancellingTheCallerStopsTheRequest) {
    // The three times belong together: the timer fires at 100 ms, the answer would come at 700,
    // and the check at 500 lies between them.
    FakeHTTPServer server([](const FakeRequest&) {
        FakeResponse response = FakeResponse::json(200, "{}");
        response.delay = std::chrono::milliseconds(700);
        return response;
    });
    auto transport = loopbackTransport();
    auto started = std::chrono::steady_clock::now();
    auto outcome = runBlocking([&]() -> boost::asio::awaitable<std::variant<HTTPResponse, std::monostate>> {
        using namespace boost::asio::experimental::awaitable_operators;
        boost::asio::steady_timer timer(co_await boost::asio::this_coro::executor,
                                        std::chrono::milliseconds(100));
        // The || operator cancels the side that is still running once the other succeeds, and
        // returns only when both have ended. A send() that ignored the cancellation would
        // therefore hold this up for the full delay.
        co_return co_await (transport.send(get(server.address("/"))) ||
                            timer.async_wait(boost::asio::use_awaitable));
    });
    // Index 0 would be the response and index 1 is the timer, so this says the timer won.
    EXPECT_EQ(outcome.index(), 1u);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(500));
}

// Each address is judged twice, without and with the loopback allowance.
TEST(HTTPAddress, AllowedEndpoints) {
    struct Case {
        std::string address;
        bool strict;
        bool withLoopback;
    };
    const Case cases[] = {
        {"https://oauth2.googleapis.com/token", true, true},
        {"https://accounts.google.com/o/oauth2/auth?x=1", true, true},
        {"HTTPS://accounts.google.com/", true, true},
        {"http://127.0.0.1:8080/token", false, true},
        {"http://127.0.0.2/token", false, false},
        {"http://oauth2.googleapis.com/token", false, false},
        {"file:///tmp/x", false, false},
        {"https://", false, false},
        {"https://host/with space", false, false},
        {"https://host/\x01", false, false},
        {"javascript:alert(1)", false, false},
        {"/relative/path", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HTTPAddress::isAllowedEndpoint(c.address, false), c.strict) << c.address;
        EXPECT_EQ(HTTPAddress::isAllowedEndpoint(c.address, true), c.withLoopback) << c.address;
    }
}

} // namespace
} // namespace tolmo
