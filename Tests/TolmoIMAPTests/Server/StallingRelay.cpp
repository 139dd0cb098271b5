/*
 * Accepts one client, connects to the target and runs one pump for each direction until either
 * fails or meets the end of its stream. Both pumps read the same stalled flag and add to the same
 * dropped count.
 */
#include "StallingRelay.h"

#include <array>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/deferred.hpp>
#include <boost/asio/experimental/parallel_group.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>

namespace tolmo::imap::test {

namespace asio = boost::asio;
using asio::ip::tcp;

// Port 0 lets the system pick a free port, which port() then reads back.
StallingRelay::StallingRelay(asio::any_io_executor executor, std::uint16_t target)
    : acceptor_(executor, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)), target_(target) {}

asio::awaitable<void> StallingRelay::pump(tcp::socket& from, tcp::socket& to) {
    std::array<char, 16 * 1024> buffer;
    for (;;) {
        auto count = co_await from.async_read_some(asio::buffer(buffer), asio::use_awaitable);
        // The flag is read after the bytes arrive, so a read already waiting when stall() is
        // called has its bytes dropped too. Reading goes on so that the sender's writes never back
        // up.
        if (stalled_)
            dropped_ += count;
        else
            co_await asio::async_write(to, asio::buffer(buffer.data(), count), asio::use_awaitable);
    }
}

asio::awaitable<void> StallingRelay::serve() {
    tcp::socket client = co_await acceptor_.async_accept(asio::use_awaitable);
    tcp::socket server(acceptor_.get_executor());
    co_await server.async_connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), target_),
                                  asio::use_awaitable);
    // Until one end goes away.
    auto executor = acceptor_.get_executor();
    // When one pump ends, the group cancels the other and waits for it, so neither still uses the
    // sockets when they are closed. The pumps' exceptions arrive as results and are dropped, since
    // a closed end is the normal way out.
    co_await asio::experimental::make_parallel_group(
        asio::co_spawn(executor, pump(client, server), asio::deferred),
        asio::co_spawn(executor, pump(server, client), asio::deferred))
        .async_wait(asio::experimental::wait_for_one(), asio::deferred);
    boost::system::error_code ignored;
    client.close(ignored);
    server.close(ignored);
}

} // namespace tolmo::imap::test
