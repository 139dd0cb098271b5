#pragma once

#include "TolmoMIME/Building/OutgoingMessage.h"

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace tolmo {

// Writes an outgoing message as an Internet message: the HTML body with a plain-text alternative, wrapped
// with base64 attachments when there are any. Every line ends with CR LF; no header line is longer than 998
// characters, and lines over 78 are folded at white space.
struct MessageBuilder {
    MessageBuilder() = delete;

    // The bytes of the whole message. `boundary` must be fresh for each message (the composer draws a UUID);
    // the multipart boundaries are it with "alt-" and "mix-" before it. Throws OutgoingMessageError, before
    // anything is written, for a value that would change its header: a message identifier, address, MIME type
    // or boundary with a line break, a control character or the wrong shape, or one too long for a line.
    static Bytes build(const OutgoingMessage& message, std::string_view boundary);

    // The pieces `build` is made of.
    static std::string dateHeader(std::chrono::system_clock::time_point date); // in the system's time zone
    static std::string addressHeader(const MailAddress& address);
    static std::string encodedWords(std::string_view text);
    static std::string quotedPrintable(std::string_view text);
    static std::string multipart(std::string_view boundary, const std::vector<std::string>& parts);
    static std::string attachmentPart(const OutgoingAttachment& attachment);
};

} // namespace tolmo
