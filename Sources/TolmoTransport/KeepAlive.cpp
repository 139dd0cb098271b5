/*
 * Writes the keep-alive and user time-out options to a TCP socket and reads the same options back
 * into the same structure. Both directions go through small wrappers that turn a failed system
 * call into an exception carrying errno.
 */
#include "TolmoTransport/KeepAlive.h"

#include <boost/system/system_error.hpp>
#include <cerrno>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace tolmo {

namespace {

void set(boost::asio::ip::tcp::socket& socket, int level, int name, int value) {
    if (::setsockopt(socket.native_handle(), level, name, &value, sizeof value) != 0)
        throw boost::system::system_error(errno, boost::system::system_category(), "setsockopt");
}

int get(int descriptor, int level, int name) {
    int value = 0;
    socklen_t length = sizeof value;
    if (::getsockopt(descriptor, level, name, &value, &length) != 0)
        throw boost::system::system_error(errno, boost::system::system_category(), "getsockopt");
    return value;
}

} // namespace

// With the defaults a silent peer is probed at 60, 80 and 100 seconds and given up at 120. The
// options are set one by one, so a failure midway leaves the earlier ones in force.
void keepAlive(boost::asio::ip::tcp::socket& socket, const KeepAliveSettings& settings) {
    set(socket, SOL_SOCKET, SO_KEEPALIVE, 1);
    set(socket, IPPROTO_TCP, TCP_KEEPIDLE, static_cast<int>(settings.idle.count()));
    set(socket, IPPROTO_TCP, TCP_KEEPINTVL, static_cast<int>(settings.interval.count()));
    set(socket, IPPROTO_TCP, TCP_KEEPCNT, settings.probes);
    set(socket, IPPROTO_TCP, TCP_USER_TIMEOUT, static_cast<int>(settings.userTimeout.count()));
}

KeepAliveSettings keepAliveOf(int descriptor) {
    KeepAliveSettings settings;
    settings.idle = std::chrono::seconds(get(descriptor, IPPROTO_TCP, TCP_KEEPIDLE));
    settings.interval = std::chrono::seconds(get(descriptor, IPPROTO_TCP, TCP_KEEPINTVL));
    // The system keeps a probe count even while keep-alive is off, so the switch is read first and
    // 0 stands for off.
    settings.probes =
        get(descriptor, SOL_SOCKET, SO_KEEPALIVE) ? get(descriptor, IPPROTO_TCP, TCP_KEEPCNT) : 0;
    settings.userTimeout = std::chrono::milliseconds(get(descriptor, IPPROTO_TCP, TCP_USER_TIMEOUT));
    return settings;
}

} // namespace tolmo
