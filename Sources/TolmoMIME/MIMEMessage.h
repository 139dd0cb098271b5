#pragma once

#include "TolmoMIME/MIMEPart.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolmo {

// What the client asks of a parsed message: the body to show, a preview, the attachments.
struct MIMEMessage {
    MIMEPart root;

    MIMEMessage() = default;
    explicit MIMEMessage(ByteView raw) : root(raw) {}

    // The first readable text/html or text/plain leaf that is no attachment and not empty; the last
    // alternative first.
    std::optional<std::string> htmlBody() const;
    std::optional<std::string> textBody() const;
    // htmlBody, else textBody escaped in a pre element, else the empty text.
    std::string readableHTML() const;
    // At most previewLength characters of the body readableHTML shows, as plain text, whitespace collapsed.
    std::string preview() const;
    // The leaves that count as attachments, in tree order; they point into `root`. In multipart/related, a
    // part with a Content-ID that the root's HTML never names ("cid:") counts as outside it.
    std::vector<const MIMEPart*> attachments() const;
    // Whether attachments() lists any.
    bool hasAttachments() const;
    // The first part whose Content-ID is exactly `contentID` (given without angle brackets).
    const MIMEPart* part(std::string_view contentID) const;

    static constexpr std::size_t previewLength = 200;
};

} // namespace tolmo
