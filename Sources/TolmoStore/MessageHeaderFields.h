#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace tolmo {

// The header fields of one message as the mail engine reads them from its header block.
struct MessageHeaderFields {
    std::optional<std::string> messageIDHeader;
    std::optional<std::string> references;
    std::string subject;
    std::optional<std::string> senderName; // of the first From address
    std::string senderAddress;
    std::string recipients;     // the To list as text
    std::string copyRecipients; // the Cc list as text
    std::optional<std::chrono::system_clock::time_point> date;

    friend bool operator==(const MessageHeaderFields&, const MessageHeaderFields&) = default;
};

} // namespace tolmo
