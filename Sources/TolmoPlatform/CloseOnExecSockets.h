#pragma once

// Asio opens and accepts sockets without close-on-exec, so every program the user's session starts from
// ours (the browser through xdg-open) would inherit them, and a listening port would stay open in it.
// These open, accept and connect with the flag set in the same system call.

#include "TolmoPlatform/NameLookup.h"

#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>

namespace tolmo {

// Opens `acceptor` for `protocol`; throws boost::system::system_error.
void openCloseOnExec(boost::asio::ip::tcp::acceptor& acceptor, const boost::asio::ip::tcp& protocol);

// The next connection on a listening acceptor; throws boost::system::system_error.
boost::asio::awaitable<boost::asio::ip::tcp::socket>
acceptCloseOnExec(boost::asio::ip::tcp::acceptor& acceptor);

// Connects `socket` to the first of `endpoints` that accepts, trying them in order; throws the last
// endpoint's boost::system::system_error when none does, and at once when the operation is aborted.
boost::asio::awaitable<void> connectCloseOnExec(boost::asio::ip::tcp::socket& socket,
                                                const ResolvedEndpoints& endpoints);

} // namespace tolmo
