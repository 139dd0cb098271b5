#pragma once

#include "TolmoIMAP/Response.h"

#include <cstdint>
#include <optional>

namespace tolmo::imap {

// Collects what an EXAMINE or SELECT answers: fed every untagged response of that one command. A later
// answer of a kind replaces an earlier one.
struct ExamineAnswer {
    std::optional<std::int64_t> uidValidity;
    std::optional<std::int64_t> uidNext;
    std::optional<std::int64_t> highestModSeq; // absent beyond the signed 64-bit range
    std::optional<std::string> mailboxID;
    std::int64_t messageCount = 0;

    void read(const Response& response);
};

} // namespace tolmo::imap
