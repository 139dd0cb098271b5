#pragma once

#include "TolmoShared/MailValues.h"
#include "TolmoStore/MessageHeaderFields.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tolmo {

struct MessageEntry;

// One copy of a message arriving in a folder from the server.
struct IncomingPlacement {
    std::int64_t uid = 0;
    MessageFlags flags;
    std::string identity;
    std::optional<std::int64_t> threadID; // the Gmail thread id
    MessageHeaderFields headers;
    double sentAt = 0;                  // seconds since 1970
    std::optional<double> arrivedAt;    // the server's arrival date, when it named one
    std::int64_t size = 0;
    std::optional<bool> hasAttachments;                   // absent while not known
    std::optional<std::vector<std::uint8_t>> headerBlock; // stored as the copy's partial file

    // A stored message arriving again at a new UID (a move written back): its flags, identity and fields,
    // no header date and no header block.
    static IncomingPlacement returning(const MessageEntry& entry, std::int64_t uid);
};

} // namespace tolmo
