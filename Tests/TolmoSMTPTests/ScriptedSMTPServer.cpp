/*
 * Plays a fixed script to one TLS client on 127.0.0.1. serve accepts a connection, completes the
 * handshake and then works through the steps, each chosen by its prefix: write, write slowly,
 * expect a command, expect message data, drop the connection or fall silent. What happened goes
 * into transcript, and serve stops at the first line from the client that differs from the script.
 */
#include "ScriptedSMTPServer.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>

namespace tolmo::testing {

namespace asio = boost::asio;
using asio::ip::tcp;

struct ScriptedSMTPServer::State {
    // Port 0 lets the system pick a free one. The acceptor listens from construction, so a client
    // can connect before serve has started.
    State(asio::io_context& context, const std::filesystem::path& certificate,
          const std::filesystem::path& key)
        : tls(asio::ssl::context::tls_server),
          acceptor(context, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)) {
        tls.use_certificate_chain_file(certificate.string());
        tls.use_private_key_file(key.string(), asio::ssl::context::pem);
    }
    asio::ssl::context tls;
    tcp::acceptor acceptor;
};

ScriptedSMTPServer::ScriptedSMTPServer(asio::io_context& context, std::vector<std::string> script,
                                       const std::filesystem::path& certificate,
                                       const std::filesystem::path& key)
    : state_(std::make_unique<State>(context, certificate, key)), script_(std::move(script)) {}

// Defined here, where State is complete, as the unique_ptr needs that to delete it.
ScriptedSMTPServer::~ScriptedSMTPServer() = default;

std::uint16_t ScriptedSMTPServer::port() const {
    // Asks the socket, because the endpoint it was given held only port 0.
    return state_->acceptor.local_endpoint().port();
}

asio::awaitable<void> ScriptedSMTPServer::serve() {
    asio::ssl::stream<tcp::socket> stream(co_await state_->acceptor.async_accept(asio::use_awaitable),
                                          state_->tls);
    try {
        co_await stream.async_handshake(asio::ssl::stream_base::server, asio::use_awaitable);
    } catch (const boost::system::system_error&) {
        // A client that rejects the certificate ends up here. The failure is kept as a flag and
        // not thrown, and no step of the script runs.
        handshakeFailed = true;
        co_return;
    }
    // The result is null when the client names no host in its handshake, and serverName then stays
    // as it was.
    if (const char* name = SSL_get_servername(stream.native_handle(), TLSEXT_NAMETYPE_host_name))
        serverName = name;
    asio::streambuf input;
    // A read may bring in more than was asked for, so the surplus stays in input for the next
    // step. count includes the end mark: for "QUIT\r\n" it is 6, and "QUIT" is returned.
    auto readUntil = [&](std::string_view end) -> asio::awaitable<std::string> {
        auto count = co_await asio::async_read_until(stream, input, end, asio::use_awaitable);
        std::string text(asio::buffers_begin(input.data()), asio::buffers_begin(input.data()) + count);
        input.consume(count);
        co_return text.substr(0, text.size() - end.size());
    };
    try {
        for (const auto& step : script_) {
            if (step.rfind("S: ", 0) == 0 || step.rfind("S| ", 0) == 0) {
                // "S: " adds the line end, while "S| " sends its text exactly as written, which
                // allows a reply to stop in the middle of a line.
                auto bytes = step.substr(3) + (step[1] == ':' ? "\r\n" : "");
                co_await asio::async_write(stream, asio::buffer(bytes), asio::use_awaitable);
                transcript.push_back(step);
            } else if (step.rfind("S~ ", 0) == 0) {
                // Recorded before the first byte goes out, so the step shows even if the client
                // leaves midway. "S~ ok" takes four seconds of trickleClock, one for each letter
                // and for CR and LF.
                transcript.push_back(step);
                trickling = true;
                for (char byte : step.substr(3) + "\r\n") {
                    co_await trickleClock->sleep(std::chrono::seconds(1));
                    co_await asio::async_write(stream, asio::buffer(&byte, 1), asio::use_awaitable);
                }
            } else if (step.rfind("C: ", 0) == 0) {
                // The line is recorded as received, so on a mismatch the transcript shows what the
                // client really wrote before the connection closes.
                transcript.push_back("C: " + co_await readUntil("\r\n"));
                if (transcript.back() != step)
                    break;
            } else if (step.rfind("D: ", 0) == 0) {
                // The end mark is cut off by readUntil and put back here, so that the entry
                // compares equal to a step that spells it out.
                transcript.push_back("D: " + co_await readUntil("\r\n.\r\n") + "\r\n.\r\n");
                if (transcript.back() != step)
                    break;
            } else if (step == "X") {
                transcript.push_back(step);
                break;
            } else if (step == "Z") {
                transcript.push_back(step);
                silent = true;
                // Waits for text that no client writes, so the connection stays open without an
                // answer until the client closes it, which throws and ends the script.
                co_await readUntil("never sent");
            }
        }
    } catch (const boost::system::system_error&) {
        // The client went away.
    }
    boost::system::error_code ignored;
    // Closes the socket beneath TLS without a TLS shutdown, so the client sees the connection
    // break off. The error code keeps a failing close from throwing.
    stream.lowest_layer().close(ignored);
}

} // namespace tolmo::testing
