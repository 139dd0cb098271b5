#pragma once

// The one way the program turns a server's name into addresses. The system's lookup (getaddrinfo) blocks
// and cannot be interrupted: a name server that never answers holds it for minutes. So it runs on a thread
// of its own, and the coroutine awaiting it can be cancelled at any moment (by its caller, or by a time
// bound racing it): it then resumes at once, while the lookup still running is left to finish alone and
// its result is dropped. Time bounds are the caller's; this only makes sure they can leave. Lookups hold
// at most `lookupThreadLimit` threads: later ones wait in line for a thread, and leave the line when their
// caller leaves, so a dead name server cannot make the process grow.

#include "TolmoShared/Error.h"

#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tolmo {

using ResolvedEndpoints = std::vector<boost::asio::ip::tcp::endpoint>;

// A blocking lookup of a host name or address literal and a port: the endpoints to try, in order, or a
// throw when there are none. It runs on a thread of its own and may outlive its caller, so it must hold
// nothing the caller owns. Tests hand in one that asks a name server of their own.
using NameResolver = std::function<ResolvedEndpoints(const std::string& host, std::uint16_t port)>;

// The system's lookup: getaddrinfo for TCP, addresses of the families this machine has configured.
// Throws NameLookupError.
ResolvedEndpoints lookUpNameWithSystem(const std::string& host, std::uint16_t port);

// No address could be found for a name.
class NameLookupError final : public Error {
public:
    NameLookupError(const std::string& host, const std::string& reason);
    std::string typeName() const override { return "NameLookupError"; }
};

inline constexpr std::size_t lookupThreadLimit = 8;

// The threads lookups hold now, running or abandoned and still blocked.
std::size_t lookupThreadsRunning();

// Looks `host` and `port` up with `resolver` (the system's when empty) and resumes on the caller's
// executor with the endpoints or what the resolver threw. A cancelled caller resumes at once with
// CancellationError, whatever the lookup is doing.
boost::asio::awaitable<ResolvedEndpoints> lookUpName(std::string host, std::uint16_t port,
                                                     NameResolver resolver = {});

} // namespace tolmo
