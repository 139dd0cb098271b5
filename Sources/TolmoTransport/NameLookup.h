#pragma once

// The one step that turns a host name into addresses to connect to, kept behind one function so that the
// channel opener does not depend on how the lookup is done.

#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tolmo {

using NameLookup = std::function<boost::asio::awaitable<std::vector<boost::asio::ip::tcp::endpoint>>(
    const std::string& host, std::uint16_t port)>;

// The system resolver. Throws boost::system::system_error when the name does not resolve.
NameLookup systemNameLookup();

} // namespace tolmo
