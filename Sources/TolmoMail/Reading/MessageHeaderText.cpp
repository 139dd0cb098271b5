/*
 * Turns a stored message and its attachment names into the header's display strings in one pass.
 * Subject, sender and date are set on each call, while To, Cc and attachments stay unset when
 * their source is empty, so a view can leave out a row by testing the optional.
 */
#include "TolmoMail/Reading/MessageHeaderText.h"

#include "TolmoMIME/MailAddress.h"
#include "TolmoMail/MessageList/MessageRowText.h"

namespace tolmo {
namespace {

std::optional<std::string> prefixed(std::string_view prefix, const std::string& text) {
    if (text.empty())
        return std::nullopt;
    return std::string(prefix) + text;
}

} // namespace

MessageHeaderText MessageHeaderText::of(const MessageRecord& message,
                                        const std::vector<std::string>& attachments,
                                        const ReadingDates& dates) {
    MessageHeaderText text;
    text.subject = message.subject.empty() ? std::string(MessageRowText::noSubject) : message.subject;
    text.sender = MailAddress(message.senderName, message.senderAddress).shown();
    text.date = dates.sent(message.sentAt);
    text.to = prefixed("To: ", message.recipients);
    text.cc = prefixed("Cc: ", message.copyRecipients);
    if (!attachments.empty()) {
        std::string joined;
        // The separator goes in only once something has been joined: "a.pdf" and "b.png" give
        // "a.pdf, b.png", and a single name gets no comma.
        for (const auto& name : attachments)
            joined += (joined.empty() ? "" : ", ") + name;
        text.attachments = std::move(joined);
    }
    return text;
}

} // namespace tolmo
