#pragma once

// Runs server-side code on a held connection to a scripted server, with the capabilities a sign-in would
// have learned.

#include "../Connection/ConnectionTesting.h"
#include "TolmoIMAP/Server/HeldIMAPConnection.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace tolmo::imap::test {

// Lists made without an initializer list: GCC 12 cannot keep one alive across a co_await.
template <class... UID> std::vector<std::int64_t> uidList(UID... uids) {
    std::vector<std::int64_t> list;
    (list.push_back(std::int64_t(uids)), ...);
    return list;
}
template <class... Path> std::vector<std::string> pathList(Path... paths) {
    std::vector<std::string> list;
    (list.push_back(std::string(paths)), ...);
    return list;
}

ScriptRun playHeld(std::vector<std::string> script, std::set<std::string> capabilities,
                   std::function<boost::asio::awaitable<void>(std::shared_ptr<HeldIMAPConnection>)> client,
                   std::shared_ptr<Clock> clock = nullptr);

} // namespace tolmo::imap::test
