#include "TolmoMail/Viewer/MessageContent.h"

#include "TolmoMIME/HTML/RemoteContent.h"
#include "TolmoMIME/HTMLSanitizer.h"
#include "TolmoMIME/MIMEMessage.h"

namespace tolmo {

namespace {

bool isCalendar(const MIMEPart& part) {
    return part.contentType.value == "text/calendar" || part.contentType.value == "application/ics";
}

} // namespace

MessageContent MessageContent::read(ByteView raw) {
    const MIMEMessage message(raw);
    MessageContent content;
    content.html = HTMLSanitizer::strippingActiveContent(message.readableHTML());
    // On the sanitised page, which writes every address it keeps as the browser reads it: the flag is up
    // exactly when the page holds something the pane's blocker stops.
    content.hasRemoteContent = RemoteContent::isReferenced(content.html);
    for (const MIMEPart* part : message.root.allParts()) {
        if (!part->children.empty() || !part->contentType.value.starts_with("image/"))
            continue;
        if (auto id = part->contentID())
            content.inlineParts.insert_or_assign(std::move(*id),
                                                 InlinePart{part->body, part->contentType.value});
    }
    for (const MIMEPart* part : message.attachments())
        content.attachmentNames.push_back(part->filename().value_or(std::string(unnamedAttachment)));
    for (const MIMEPart* part : message.root.allParts()) {
        if (!isCalendar(*part))
            continue;
        if (auto text = part->text()) {
            if (auto invitation = CalendarInvitation::read(*text)) {
                content.invitation = std::move(invitation);
                break;
            }
        }
    }
    return content;
}

} // namespace tolmo
