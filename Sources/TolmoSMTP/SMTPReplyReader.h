#pragma once

#include "TolmoSMTP/SMTPReply.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolmo {

// Frames the bytes a server sends into replies, however the network cuts them. Only CR LF ends a line; a line
// that does not begin with a three-digit code is skipped; a reply ends with the first line whose code stands
// alone or is followed by a space. Invalid UTF-8 is repaired.
class SMTPReplyReader {
public:
    // RFC 5321 allows 512 bytes per reply line; this leaves room for servers that say more.
    static constexpr std::size_t maxLineBytes = 4096;
    // Lines of one reply, skipped ones included, so a server cannot grow a reply without end.
    static constexpr std::size_t maxReplyLines = 1000;

    void append(std::string_view bytes);

    // The next complete reply, or none until more bytes arrive. Throws SMTPTransportError::replyTooLong.
    std::optional<SMTPReply> nextReply();

private:
    std::string buffered_;
    std::size_t start_ = 0; // where the unread bytes begin in buffered_
    std::vector<std::string> lines_;
    std::size_t linesRead_ = 0;
};

} // namespace tolmo
