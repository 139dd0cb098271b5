#pragma once

// Opens the TCP channel to a server: name lookup and connection together within one bound on the given
// clock, and keep-alive on the connection, so a peer that vanishes under a long silence is noticed. Or
// hands out a channel that is already open, for a caller that made it itself.

#include "TolmoPlatform/Clock.h"
#include "TolmoPlatform/NameLookup.h"
#include "TolmoTransport/NetworkChannel.h"

#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/address.hpp>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace tolmo {

class ChannelOpener {
public:
    static constexpr std::chrono::seconds connectLimit{120};

    // Names are looked up with `resolver`, the system's when empty.
    static ChannelOpener network(NameResolver resolver = {});
    static ChannelOpener handing(std::shared_ptr<NetworkChannel> channel);

    // The same, connecting from this local address (a client that must not look like a loopback one).
    ChannelOpener boundTo(boost::asio::ip::address source) const;

    // Absent for a channel that is handed out.
    std::optional<Clock::Duration> connectTimeout() const;

    // The connected channel. Throws NameLookupError when the name does not resolve, ChannelOpeningError
    // when every address refuses or the bound passes first; a lookup that hangs is left behind.
    boost::asio::awaitable<std::shared_ptr<NetworkChannel>> open(std::string host, std::uint16_t port,
                                                                 Clock& clock) const;

private:
    ChannelOpener() = default;

    NameResolver resolver_;
    std::optional<boost::asio::ip::address> source_;
    std::shared_ptr<NetworkChannel> given_;
};

} // namespace tolmo
