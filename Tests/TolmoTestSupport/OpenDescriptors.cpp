/*
 * Finds this process's IPv4 sockets by port and reads a descriptor's close-on-exec flag. The two
 * port lookups share one walk over /proc/self/fd and differ only in the address call they hand to
 * it: getsockname for the socket's own end, getpeername for the other.
 */
#include "TolmoTestSupport/OpenDescriptors.h"

#include <arpa/inet.h>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>

namespace tolmo::testing {
namespace {

using AddressOf = int (*)(int, sockaddr*, socklen_t*);

std::vector<int> socketsWhere(AddressOf addressOf, std::uint16_t port) {
    std::vector<int> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        int fd = std::atoi(entry.path().filename().c_str());
        sockaddr_in address{};
        socklen_t length = sizeof address;
        // The call fails on descriptors that are not sockets, and getpeername also on a listener,
        // which has no peer, so these drop out here.
        if (addressOf(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0 &&
            address.sin_family == AF_INET && ntohs(address.sin_port) == port)
            found.push_back(fd);
    }
    return found;
}

} // namespace

std::vector<int> socketsWithLocalPort(std::uint16_t port) {
    return socketsWhere(&::getsockname, port);
}

std::vector<int> socketsWithPeerPort(std::uint16_t port) {
    return socketsWhere(&::getpeername, port);
}

bool isCloseOnExec(int fd) {
    int flags = ::fcntl(fd, F_GETFD);
    return flags >= 0 && (flags & FD_CLOEXEC) != 0;
}

} // namespace tolmo::testing
