#pragma once

// A mail connection can sit silent for many minutes (an IDLE watch), and a peer that vanished without a
// word (no FIN, no RST: a laptop put to sleep, a NAT that forgot the flow) would leave it waiting for
// ever. The kernel's keep-alive probes a silent connection and ends it when the peer stops answering,
// and the user time-out ends one whose sent data stays unacknowledged: both within about two minutes.

#include <boost/asio/ip/tcp.hpp>
#include <chrono>

namespace tolmo {

struct KeepAliveSettings {
    std::chrono::seconds idle{60};     // silence before the first probe
    std::chrono::seconds interval{20}; // between probes
    int probes = 3;                    // unanswered probes that end the connection
    // Data sent and not acknowledged for this long ends the connection too.
    std::chrono::milliseconds userTimeout{std::chrono::seconds(120)};

    friend bool operator==(const KeepAliveSettings&, const KeepAliveSettings&) = default;
};

// On an open socket. Throws boost::system::system_error when the system refuses a setting.
void keepAlive(boost::asio::ip::tcp::socket& socket, const KeepAliveSettings& settings = {});

// What a TCP socket's descriptor has now, read back from the system; `probes` is 0 when keep-alive is off.
// Throws boost::system::system_error for a descriptor that is no TCP socket.
KeepAliveSettings keepAliveOf(int descriptor);

} // namespace tolmo
