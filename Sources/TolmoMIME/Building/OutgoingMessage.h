#pragma once

#include "TolmoMIME/Building/OutgoingAttachment.h"
#include "TolmoMIME/MailAddress.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace tolmo {

// What the composer sends: an HTML body (the text alternative is derived from it), attachments, and the
// threading headers of a reply. Bcc recipients go into the envelope only.
struct OutgoingMessage {
    MailAddress from;
    std::vector<MailAddress> to;
    std::vector<MailAddress> cc;
    std::vector<MailAddress> bcc;
    std::string subject;
    std::string html;
    std::vector<OutgoingAttachment> attachments;
    std::optional<std::string> inReplyTo; // a message identifier with its angle brackets
    std::vector<std::string> references;  // message identifiers, oldest first
    std::chrono::system_clock::time_point date;
    std::string messageID; // with its angle brackets

    // The SMTP recipients: the addresses of to, cc and bcc, in that order, nothing merged or removed.
    std::vector<std::string> envelopeRecipients() const;
};

} // namespace tolmo
