/*
 * Listens on the loopback interface and plays a list of scripted steps to the one client it
 * accepts, first over plain TCP and over TLS once a step asks for it. The port is bound at
 * construction, so a test can read it before it starts the serving coroutine. That coroutine walks
 * the steps in order through two local helpers, one to write and one to read a line, which pick
 * the plain or the encrypted stream at each call. What happened is left in the public transcript
 * and flags for the test to compare.
 */
#include "ScriptedIMAPServer.h"

#include "TolmoTestSupport/TestCertificates.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>

namespace tolmo::imap::test {

namespace asio = boost::asio;
using asio::ip::tcp;

struct ScriptedIMAPServer::State {
    // Port 0 lets the system pick a free port. This acceptor constructor also binds and listens,
    // so a client may connect before the accept is awaited.
    State(asio::any_io_executor executor, const Identity& identity)
        : tls(asio::ssl::context::tls_server),
          acceptor(executor, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)) {
        tls.use_certificate_chain_file(identity.certificate);
        tls.use_private_key_file(identity.key, asio::ssl::context::pem);
        if (identity.onlyTLS11) {
            // OpenSSL's higher security levels rule out TLS 1.1, so the level drops to 0 before
            // both version bounds are pinned to it.
            SSL_CTX_set_security_level(tls.native_handle(), 0);
            SSL_CTX_set_min_proto_version(tls.native_handle(), TLS1_1_VERSION);
            SSL_CTX_set_max_proto_version(tls.native_handle(), TLS1_1_VERSION);
        }
    }
    asio::ssl::context tls;
    tcp::acceptor acceptor;
};

ScriptedIMAPServer::Identity ScriptedIMAPServer::standardIdentity() {
    const auto& certificates = testing::TestCertificates::shared();
    return {certificates.server.string(), certificates.serverKey.string()};
}

ScriptedIMAPServer::ScriptedIMAPServer(asio::any_io_executor executor, std::vector<std::string> script,
                                       Identity identity)
    : state_(std::make_unique<State>(executor, identity)), script_(std::move(script)) {}

ScriptedIMAPServer::~ScriptedIMAPServer() = default;

std::uint16_t ScriptedIMAPServer::port() const {
    return state_->acceptor.local_endpoint().port();
}

namespace {

// Turns only the two-character escapes for CR and LF into bytes; other backslashes stay, even one
// at the end. The five characters a\r\n become three bytes.
std::string unescaped(std::string text) {
    std::string result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == 'r' || text[i + 1] == 'n')) {
            result += text[i + 1] == 'r' ? '\r' : '\n';
            ++i;
        } else {
            result += text[i];
        }
    }
    return result;
}

} // namespace

asio::awaitable<void> ScriptedIMAPServer::serve() {
    tcp::socket socket = co_await state_->acceptor.async_accept(asio::use_awaitable);
    // Holds a reference to the socket, so it is declared after it and destroyed first. While null,
    // traffic is plain.
    std::unique_ptr<asio::ssl::stream<tcp::socket&>> tls;
    asio::streambuf input;
    auto write = [&](const std::string& bytes) -> asio::awaitable<void> {
        if (tls)
            co_await asio::async_write(*tls, asio::buffer(bytes), asio::use_awaitable);
        else
            co_await asio::async_write(socket, asio::buffer(bytes), asio::use_awaitable);
    };
    auto readLine = [&]() -> asio::awaitable<std::string> {
        std::size_t count = tls ? co_await asio::async_read_until(*tls, input, "\r\n", asio::use_awaitable)
                                : co_await asio::async_read_until(socket, input, "\r\n", asio::use_awaitable);
        // The count includes CR LF, hence the minus 2: "A1 NOOP" arrives as 9 bytes and gives 7.
        // Bytes read beyond the line stay in the buffer for the next call.
        std::string line(asio::buffers_begin(input.data()), asio::buffers_begin(input.data()) + count - 2);
        input.consume(count);
        co_return line;
    };
    try {
        for (const auto& step : script_) {
            if (step.rfind("S: ", 0) == 0) {
                co_await write(step.substr(3) + "\r\n");
                transcript.push_back(step);
            } else if (step.rfind("S| ", 0) == 0) {
                co_await write(unescaped(step.substr(3)));
                transcript.push_back(step);
            } else if (step.rfind("S~ ", 0) == 0) {
                // Recorded before the first sleep, so a test can see the step while its bytes are
                // still outstanding.
                transcript.push_back(step);
                trickling = true;
                for (char byte : unescaped(step.substr(3))) {
                    co_await trickleClock->sleep(std::chrono::seconds(1));
                    co_await write(std::string(1, byte));
                }
            } else if (step.rfind("C: ", 0) == 0) {
                auto line = co_await readLine();
                bool expected = line == step.substr(3);
                transcript.push_back((expected ? "C: " : "C? ") + line);
                // A mismatch abandons the remaining steps and goes on to the close below, with
                // clientClosed still false.
                if (!expected)
                    break;
            } else if (step == "TLS") {
                tls = std::make_unique<asio::ssl::stream<tcp::socket&>>(socket, state_->tls);
                try {
                    co_await tls->async_handshake(asio::ssl::stream_base::server, asio::use_awaitable);
                } catch (const boost::system::system_error&) {
                    handshakeFailed = true;
                    // Rethrown to end the script, so a failed handshake also sets clientClosed and
                    // records "closed"; handshakeFailed tells the two apart.
                    throw;
                }
                transcript.push_back("TLS");
            } else if (step == "Z") {
                silent = true;
                transcript.push_back("Z");
                // Left only by the exception a read throws when the connection ends.
                for (;;)
                    transcript.push_back("C? " + co_await readLine());
            }
        }
    } catch (const boost::system::system_error&) {
        clientClosed = true;
        transcript.push_back("closed");
    }
    boost::system::error_code ignored;
    // The error_code overloads keep a connection the client has already dropped from throwing
    // here.
    socket.shutdown(tcp::socket::shutdown_both, ignored);
    socket.close(ignored);
}

} // namespace tolmo::imap::test
