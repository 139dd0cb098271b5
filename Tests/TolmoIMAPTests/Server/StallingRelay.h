#pragma once

// A loopback relay between one client and a server that can stop forwarding in both directions while
// both connections stay open: a link that died without a FIN or an RST, as either end sees it. The kernel
// still acknowledges everything on both loopback legs, so only the client's own checks can notice.

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <cstddef>
#include <cstdint>

namespace tolmo::imap::test {

class StallingRelay {
public:
    StallingRelay(boost::asio::any_io_executor executor, std::uint16_t target);

    std::uint16_t port() const { return acceptor_.local_endpoint().port(); }
    // Relays one client to the target until either end closes; then closes both.
    boost::asio::awaitable<void> serve();
    // From now on, what either end sends is read and dropped.
    void stall() { stalled_ = true; }
    std::size_t droppedBytes() const { return dropped_; }

private:
    boost::asio::awaitable<void> pump(boost::asio::ip::tcp::socket& from, boost::asio::ip::tcp::socket& to);

    boost::asio::ip::tcp::acceptor acceptor_;
    std::uint16_t target_;
    bool stalled_ = false;
    std::size_t dropped_ = 0;
};

} // namespace tolmo::imap::test
