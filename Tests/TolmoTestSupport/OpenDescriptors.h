#pragma once

#include <cstdint>
#include <vector>

namespace tolmo::testing {

// This process's TCP sockets on 127.0.0.1 whose own port, or whose peer's port, is `port`.
std::vector<int> socketsWithLocalPort(std::uint16_t port);
std::vector<int> socketsWithPeerPort(std::uint16_t port);

// Whether a program this process starts would not get `fd`.
bool isCloseOnExec(int fd);

} // namespace tolmo::testing
