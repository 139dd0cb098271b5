#pragma once

// The command routine every sender of commands shares once a connection is open: a refusal becomes an
// error, capabilities are asked for, and UID lists become the sets commands carry.

#include "TolmoIMAP/Command.h"
#include "TolmoIMAP/Connection/IMAPClientConnection.h"
#include "TolmoIMAP/SequenceSet.h"

#include <boost/asio/awaitable.hpp>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tolmo::imap {

class IMAPSession {
public:
    // Runs the command; `handler` sees each response but the tagged status, which is returned when OK. A
    // NO or BAD fails with IMAPSessionError::commandFailed; a lost connection or a cancellation passes
    // through.
    static boost::asio::awaitable<TaggedResponse> run(IMAPClientConnection& connection, Command command,
                                                      IMAPClientConnection::ResponseHandler handler = {});

    // CAPABILITY: the names of the last untagged CAPABILITY response, upper-cased; empty when none came.
    static boost::asio::awaitable<std::set<std::string>> capabilities(IMAPClientConnection& connection);

    // The UIDs that are valid on the wire (1 to 4294967295), as ascending ranges; none when none is.
    static std::optional<SequenceSet> uidSet(const std::vector<std::int64_t>& uids);
};

// Capability names as the client compares them.
std::set<std::string> capabilityNames(const std::vector<std::string>& announced);

} // namespace tolmo::imap
