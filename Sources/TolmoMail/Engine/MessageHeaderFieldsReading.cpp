/*
 * Turns the raw bytes of a message into the header fields the store keeps; the sync engine hands
 * `read` to the store's folder sweep. A missing header is no error: its field is left at its
 * default, absent or empty.
 */
#include "TolmoMail/Engine/MessageHeaderFieldsReading.h"

#include "TolmoMIME/AddressList.h"
#include "TolmoMIME/HeaderWords.h"
#include "TolmoMIME/MIMEPart.h"
#include "TolmoMIME/MessageDate.h"

#include <string>
#include <vector>

namespace tolmo::MessageHeaderFieldsReading {

namespace {

std::vector<MailAddress> addresses(const MIMEHeaders& headers, std::string_view name) {
    auto value = headers[name];
    return value ? AddressList::parse(*value) : std::vector<MailAddress>{};
}

std::string shownList(const std::vector<MailAddress>& list) {
    std::string text;
    for (const auto& address : list) {
        if (!text.empty())
            text += ", ";
        text += address.shown();
    }
    return text;
}

} // namespace

MessageHeaderFields read(std::span<const std::uint8_t> raw) {
    MIMEPart message(raw);
    const MIMEHeaders& headers = message.headers;
    MessageHeaderFields fields;
    // Only the first From address becomes the sender, even if the header lists several.
    auto senders = addresses(headers, "From");
    if (!senders.empty()) {
        fields.senderName = senders.front().name;
        fields.senderAddress = senders.front().address;
    }
    // Message-Id and References are taken as they stand, while the subject goes through
    // HeaderWords to become readable text.
    fields.messageIDHeader = headers["Message-Id"];
    fields.references = headers["References"];
    if (auto subject = headers["Subject"])
        fields.subject = HeaderWords::decode(*subject);
    // Flattened to one string for display, such as two addresses joined by a comma and a space; no
    // address gives an empty string.
    fields.recipients = shownList(addresses(headers, "To"));
    fields.copyRecipients = shownList(addresses(headers, "Cc"));
    if (auto date = headers["Date"])
        fields.date = MessageDate::parse(*date);
    return fields;
}

} // namespace tolmo::MessageHeaderFieldsReading
