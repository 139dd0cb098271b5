#pragma once

// Runs client code against a scripted server over a plain loopback channel, on one event loop, and keeps
// what the server saw.

#include "ScriptedIMAPServer.h"
#include "TolmoIMAP/Connection/IMAPClientConnection.h"
#include "TolmoPlatform/Clock.h"

#include <boost/asio/awaitable.hpp>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tolmo::imap::test {

boost::asio::awaitable<void> settle();

// Lets the loop run until `ready` holds (bounded, so a broken test fails instead of hanging).
boost::asio::awaitable<void> settleUntil(std::function<bool()> ready);

struct ScriptRun {
    std::vector<std::string> transcript;
    std::exception_ptr error; // what the client code ended with
};

// Serves `script`; `client` gets a channel to the server.
ScriptRun playScript(std::vector<std::string> script,
                     std::function<boost::asio::awaitable<void>(std::shared_ptr<NetworkChannel>)> client);

// Serves `script` as `identity`; `client` gets the server's port.
ScriptRun playServer(std::vector<std::string> script, ScriptedIMAPServer::Identity identity,
                     std::function<boost::asio::awaitable<void>(std::uint16_t port)> client);

// The same with a connection started on that channel (the greeting, if any, is the script's).
ScriptRun playConnection(std::vector<std::string> script, std::shared_ptr<Clock> clock,
                         IMAPConversation::Opening opening,
                         std::function<boost::asio::awaitable<void>(IMAPClientConnection&)> client);

// The error of a run as the type expected; fails the test when it is another.
template <class Expected> Expected errorAs(const std::exception_ptr& error) {
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const Expected& expected) {
        return expected;
    } catch (const std::exception& other) {
        throw std::runtime_error(std::string("another error: ") + other.what());
    }
    throw std::runtime_error("no error");
}

} // namespace tolmo::imap::test
