/*
 * Creates TCP sockets with direct system calls that accept SOCK_CLOEXEC, then assigns the
 * descriptors to Asio objects. The waiting stays with Asio, so no thread is held while a
 * connection is pending.
 */
#include "TolmoPlatform/CloseOnExecSockets.h"

#include <boost/asio/error.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <cerrno>
#include <sys/socket.h>

namespace tolmo {

namespace asio = boost::asio;
using asio::ip::tcp;

namespace {

[[noreturn]] void throwErrno(const char* what) {
    throw boost::system::system_error(boost::system::error_code(errno, boost::system::system_category()),
                                      what);
}

int newSocket(const tcp& protocol) {
    int fd = ::socket(protocol.family(), SOCK_STREAM | SOCK_CLOEXEC, protocol.protocol());
    if (fd < 0)
        throwErrno("socket");
    return fd;
}

} // namespace

// Only opens the acceptor: the caller still has to bind it and listen before acceptCloseOnExec can
// be used.
void openCloseOnExec(tcp::acceptor& acceptor, const tcp& protocol) {
    acceptor.assign(protocol, newSocket(protocol));
}

asio::awaitable<tcp::socket> acceptCloseOnExec(tcp::acceptor& acceptor) {
    // A connection reported by the wait may be gone when accept4 runs. A blocking call would then
    // hold the thread; this way it fails with EAGAIN and the loop waits again.
    acceptor.non_blocking(true);
    for (;;) {
        co_await acceptor.async_wait(tcp::acceptor::wait_read, asio::use_awaitable);
        int fd = ::accept4(acceptor.native_handle(), nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) {
            tcp::socket socket(co_await asio::this_coro::executor);
            socket.assign(acceptor.local_endpoint().protocol(), fd);
            co_return socket;
        }
        // Gone before it was taken, or an interruption: wait for the next one.
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != ECONNABORTED && errno != EINTR)
            throwErrno("accept");
    }
}

asio::awaitable<void> connectCloseOnExec(tcp::socket& socket, const ResolvedEndpoints& endpoints) {
    // Thrown as it is when `endpoints` is empty; otherwise each failed connect replaces it, so a
    // timeout followed by a refusal throws the refusal.
    boost::system::error_code failure = asio::error::host_not_found;
    for (const auto& endpoint : endpoints) {
        boost::system::error_code ignored;
        // Assigning to an open socket fails, so the one left by the previous attempt is closed
        // first.
        socket.close(ignored);
        socket.assign(endpoint.protocol(), newSocket(endpoint.protocol()));
        try {
            co_await socket.async_connect(endpoint, asio::use_awaitable);
            co_return;
        } catch (const boost::system::system_error& error) {
            if (error.code() == asio::error::operation_aborted)
                throw;
            failure = error.code();
        }
    }
    throw boost::system::system_error(failure);
}

} // namespace tolmo
