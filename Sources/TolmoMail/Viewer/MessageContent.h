#pragma once

#include "TolmoMIME/Bytes.h"
#include "TolmoMIME/CalendarInvitation.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tolmo {

// What the reading pane shows of one message, read once from its raw bytes: the page, whether the page
// would load anything over the network, the parts its "cid:" addresses name, the attachments' names and a
// calendar invitation. A plain value: built off the main thread and handed over whole.
struct MessageContent {
    // A part a "cid:" address of the page names, served from memory.
    struct InlinePart {
        Bytes data;           // transfer encoding undone
        std::string mimeType; // lower case, without parameters

        friend bool operator==(const InlinePart&, const InlinePart&) = default;
    };

    // The readable body through the sanitiser: what a page running no scripts may show. Empty when the
    // message has no readable body.
    std::string html;
    // The page names an http or https resource, which the pane blocks until the user allows it.
    bool hasRemoteContent = false;
    // By Content-ID (brackets and blanks trimmed, case kept); images only, since the page asks for
    // nothing else by that address. Of two parts with one Content-ID the later is kept.
    std::map<std::string, InlinePart> inlineParts;
    // One per attachment, in the message's order; "Attachment" for one that names itself nothing.
    std::vector<std::string> attachmentNames;
    // The first calendar part that reads as an invitation.
    std::optional<CalendarInvitation> invitation;

    // Never fails: whatever the MIME reader makes of malformed bytes is used as it stands.
    static MessageContent read(ByteView raw);

    static constexpr std::string_view unnamedAttachment = "Attachment";

    friend bool operator==(const MessageContent&, const MessageContent&) = default;
};

} // namespace tolmo
