#pragma once

// Where a reply or a forward starts: recipients, subject, threading headers, the quoted message under two
// empty paragraphs and, for a forward, the message's attachments. A pure computation on the parsed message;
// it may run on any thread.

#include "TolmoMIME/Building/OutgoingAttachment.h"
#include "TolmoMIME/MIMEMessage.h"
#include "TolmoMIME/MailAddress.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolmo {

struct ReplyDraft {
    // Coded by its case name ("new", "reply", "replyAll", "forward").
    enum class Kind { newMessage, reply, replyAll, forward };

    static std::string_view rawValue(Kind kind);
    // Exact, case kept: "Reply" names no kind.
    static std::optional<Kind> kindNamed(std::string_view rawValue);

    static constexpr std::string_view emptyHTML = "<p><br></p>";

    std::vector<MailAddress> to;
    std::vector<MailAddress> cc;
    std::string subject;
    std::string html{emptyHTML};
    std::optional<std::string> inReplyTo;
    std::vector<std::string> references; // oldest first
    std::vector<OutgoingAttachment> attachments;

    ReplyDraft() = default;
    // `ownAddress` is the answering account's, possibly empty; it leaves a reply to everyone in any case.
    ReplyDraft(Kind kind, const MIMEMessage& original, std::string_view ownAddress);

    // The list without `ownAddress` and without repeats, addresses compared without regard to case; the
    // first of several stays as written.
    static std::vector<MailAddress> without(std::string_view ownAddress,
                                            const std::vector<MailAddress>& list);
    // The attribution or the forwarded header lines, then the sanitised body in a cite blockquote.
    static std::string quote(Kind kind, const MIMEMessage& original, const std::optional<MailAddress>& from);
    // "&" and "<" as entities, nothing else: enough to keep a name or a header value text.
    static std::string escaped(std::string_view text);

    friend bool operator==(const ReplyDraft&, const ReplyDraft&) = default;
};

} // namespace tolmo
