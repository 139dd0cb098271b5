// Any message can be answered and forwarded: the draft keeps only well-formed identifiers, leaves one's own
// address out of a reply to everyone, ends with its quote, and the builder takes its subject, threading
// headers, body and attachments as they stand.
#include "TolmoCompose/ReplyDraft.h"
#include "TolmoMIME/Building/HeaderSyntax.h"
#include "TolmoMIME/Building/MessageBuilder.h"
#include "TolmoMIME/UnicodeText.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {

using tolmo::ReplyDraft;

constexpr char ownAddress[] = "me@x.org";

void check(ReplyDraft::Kind kind, const tolmo::MIMEMessage& original) {
    const ReplyDraft draft(kind, original, ownAddress);
    if (!draft.html.ends_with("</blockquote>"))
        __builtin_trap();
    if (draft.inReplyTo && !tolmo::HeaderSyntax::isMessageID(*draft.inReplyTo))
        __builtin_trap();
    for (const auto& reference : draft.references)
        if (!tolmo::HeaderSyntax::isMessageID(reference))
            __builtin_trap();
    if (kind == ReplyDraft::Kind::replyAll) {
        for (const auto* list : {&draft.to, &draft.cc})
            for (const auto& address : *list)
                if (tolmo::UnicodeText::equalsIgnoringCase(address.address, ownAddress))
                    __builtin_trap();
    }

    tolmo::OutgoingMessage message;
    message.from = tolmo::MailAddress(std::nullopt, ownAddress);
    // The recipients are the user's to check; the rest of the draft must go out as it stands.
    message.to = {tolmo::MailAddress(std::nullopt, "typed@example.com")};
    message.subject = draft.subject;
    message.html = draft.html;
    message.attachments = draft.attachments;
    message.inReplyTo = draft.inReplyTo;
    message.references = draft.references;
    message.date = std::chrono::system_clock::time_point(std::chrono::seconds(1773826200));
    message.messageID = "<fuzz@x.org>";
    (void)tolmo::MessageBuilder::build(message, "boundary-of-the-fuzzer");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const tolmo::MIMEMessage original(tolmo::ByteView(data, size));
    for (const auto kind : {ReplyDraft::Kind::reply, ReplyDraft::Kind::replyAll, ReplyDraft::Kind::forward})
        check(kind, original);
    return 0;
}
