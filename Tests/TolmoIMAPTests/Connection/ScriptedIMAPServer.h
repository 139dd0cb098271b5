#pragma once

// A server on a free port of 127.0.0.1 that plays one conversation from a script, for what a real server
// will not do (injections, silences, refusals). The script reads as the conversation:
//   "S: <line>"   the server sends the line and CR LF
//   "S| <bytes>"  the server sends the bytes as they are, "\r\n" written as escapes, in one write
//   "S~ <bytes>"  the same a byte at a time, one each second on `trickleClock`
//   "C: <line>"   the client must send exactly this line next
//   "TLS"         the server takes TLS on (its side of the handshake) with the tests' certificate
//   "Z"           the server says nothing more and waits for the client to go
// At the end of the script the server closes the connection. `transcript` records what happened in the
// same notation, a client line that differs from the script as "C? <line>", and "closed" when the client
// closed the connection first.

#include "TolmoPlatform/Clock.h"

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tolmo::imap::test {

class ScriptedIMAPServer {
public:
    // The certificate "TLS" presents; by default the tests' certificate for localhost and 127.0.0.1.
    struct Identity {
        std::string certificate, key;
        bool onlyTLS11 = false;
    };
    static Identity standardIdentity();

    ScriptedIMAPServer(boost::asio::any_io_executor executor, std::vector<std::string> script,
                       Identity identity = standardIdentity());
    ~ScriptedIMAPServer();

    std::uint16_t port() const;
    // Serves one client to the end of the script.
    boost::asio::awaitable<void> serve();

    std::shared_ptr<Clock> trickleClock; // set before a "S~" step is reached

    std::vector<std::string> transcript;
    bool silent = false;    // reached a "Z"
    bool trickling = false; // reached a "S~"
    bool clientClosed = false;
    bool handshakeFailed = false;

private:
    struct State;
    std::unique_ptr<State> state_;
    std::vector<std::string> script_;
};

} // namespace tolmo::imap::test
