#pragma once

// Runs server-side code on a held connection to a scripted server, with the capabilities a sign-in would
// have learned.

#include "../Connection/ConnectionTesting.h"
#include "TolmoIMAP/Server/HeldIMAPConnection.h"

#include <set>
#include <string>

namespace tolmo::imap::test {

ScriptRun playHeld(std::vector<std::string> script, std::set<std::string> capabilities,
                   std::function<boost::asio::awaitable<void>(std::shared_ptr<HeldIMAPConnection>)> client,
                   std::shared_ptr<Clock> clock = nullptr);

} // namespace tolmo::imap::test
