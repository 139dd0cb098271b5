// Any bytes make a message; every reader of it must come back.
#include "TolmoMIME/CalendarInvitation.h"
#include "TolmoMIME/MIMEMessage.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tolmo::MIMEMessage message(tolmo::ByteView(data, size));
    (void)message.readableHTML();
    (void)message.preview();
    (void)message.hasAttachments();
    for (const tolmo::MIMEPart* part : message.attachments())
        (void)part->filename();
    for (const tolmo::MIMEPart* part : message.root.allParts()) {
        (void)part->contentID();
        if (part->contentType.value == "text/calendar") {
            if (auto text = part->text())
                (void)tolmo::CalendarInvitation::read(*text);
        }
    }
    (void)tolmo::MIMEPart::headerBlock(tolmo::ByteView(data, size));
    return 0;
}
