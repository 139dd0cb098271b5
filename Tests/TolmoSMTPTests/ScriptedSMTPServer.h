#pragma once

#include "TolmoPlatform/Clock.h"

#include <boost/asio/awaitable.hpp>
#include <boost/asio/io_context.hpp>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tolmo::testing {

// A TLS server on a free port of 127.0.0.1 that plays one conversation from a script, for what a real server
// will not do. It takes the steps of ScriptedTransport, plus:
//   "S| <bytes>"   raw bytes sent as one TLS record without a line end, so a line arrives in pieces
//   "S~ <line>"    the line and CR LF a byte at a time, one each second on `trickleClock`
//   "Z"            silence: the server says nothing more and waits for the client to go
// and records what happened in the same notation in `transcript`.
class ScriptedSMTPServer {
public:
    ScriptedSMTPServer(boost::asio::io_context& context, std::vector<std::string> script,
                       const std::filesystem::path& certificate, const std::filesystem::path& key);
    ~ScriptedSMTPServer();

    std::uint16_t port() const;
    // Serves one client to the end of the script; started by the test next to the client.
    boost::asio::awaitable<void> serve();

    std::shared_ptr<Clock> trickleClock; // set before a "S~" step is reached

    std::vector<std::string> transcript;
    bool silent = false;    // reached a "Z"
    bool trickling = false; // reached a "S~"
    bool handshakeFailed = false;
    std::optional<std::string> serverName; // the name the client asked for in the handshake (SNI)

private:
    struct State;
    std::unique_ptr<State> state_;
    std::vector<std::string> script_;
};

} // namespace tolmo::testing
