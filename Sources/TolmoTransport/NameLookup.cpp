/*
 * Resolves a host and port through the executor of the awaiting coroutine and returns the
 * endpoints in the resolver's order.
 */
#include "TolmoTransport/NameLookup.h"

#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace tolmo {

namespace asio = boost::asio;
using asio::ip::tcp;

NameLookup systemNameLookup() {
    // The host is taken by reference, so the caller's string must live until the awaitable
    // completes.
    return [](const std::string& host, std::uint16_t port) -> asio::awaitable<std::vector<tcp::endpoint>> {
        tcp::resolver resolver(co_await asio::this_coro::executor);
        auto results = co_await resolver.async_resolve(host, std::to_string(port), asio::use_awaitable);
        std::vector<tcp::endpoint> endpoints;
        for (const auto& entry : results)
            endpoints.push_back(entry.endpoint());
        co_return endpoints;
    };
}

} // namespace tolmo
