// Header text as a server hands it over: fields, parameters, encoded words, dates, invitations.
#include "TolmoMIME/CalendarInvitation.h"
#include "TolmoMIME/ContentType.h"
#include "TolmoMIME/HeaderWords.h"
#include "TolmoMIME/MIMEHeaders.h"
#include "TolmoMIME/MessageDate.h"
#include "TolmoMIME/UnicodeText.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text = tolmo::textOf(tolmo::ByteView(data, size));
    tolmo::MIMEHeaders headers(text);
    for (const auto& field : headers.fields) {
        // Fields end only at real line breaks, and each field reads as text of its own.
        if (field.value.find_first_of("\r\n") != std::string::npos ||
            !tolmo::UnicodeText::isValidUTF8(field.value))
            __builtin_trap();
        (void)tolmo::HeaderWords::decode(field.value);
        (void)tolmo::ContentType(std::string_view(field.value));
        (void)tolmo::MessageDate::parse(field.value);
    }
    (void)tolmo::HeaderWords::decode(text);
    (void)tolmo::ContentType(std::string_view(text));
    (void)tolmo::CalendarInvitation::read(text);
    return 0;
}
