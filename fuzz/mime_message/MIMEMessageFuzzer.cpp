// Any bytes make a message; every reader of it must come back, and it has attachments exactly when it lists
// some.
#include "TolmoMIME/CalendarInvitation.h"
#include "TolmoMIME/MIMEMessage.h"
#include "TolmoMIME/UnicodeText.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tolmo::MIMEMessage message(tolmo::ByteView(data, size));
    (void)message.readableHTML();
    // The list shows the preview as text: one line of valid UTF-8.
    std::string preview = message.preview();
    if (!tolmo::UnicodeText::isValidUTF8(preview) || preview.find_first_of("\r\n") != std::string::npos)
        __builtin_trap();
    std::vector<const tolmo::MIMEPart*> attachments = message.attachments();
    if (message.hasAttachments() != !attachments.empty())
        __builtin_trap();
    for (const tolmo::MIMEPart* part : attachments)
        (void)part->filename();
    for (const tolmo::MIMEPart* part : message.root.allParts()) {
        for (const auto& field : part->headers.fields) {
            if (!tolmo::UnicodeText::isValidUTF8(field.value) ||
                field.value.find_first_of("\r\n") != std::string::npos)
                __builtin_trap();
        }
        (void)part->contentID();
        if (part->contentType.value == "text/calendar") {
            if (auto text = part->text())
                (void)tolmo::CalendarInvitation::read(*text);
        }
    }
    (void)tolmo::MIMEPart::headerBlock(tolmo::ByteView(data, size));
    return 0;
}
