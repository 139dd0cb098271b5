/*
 * Turns the raw bytes of a message into the header fields the store keeps, by cutting out the
 * header block, parsing it once and reading each field from the result. A missing subject or
 * address header ends as empty text rather than as an error.
 */
#pragma once

#include "TolmoMIME/AddressList.h"
#include "TolmoMIME/MIMEHeaders.h"
#include "TolmoMIME/MIMEPart.h"
#include "TolmoMIME/MessageDate.h"
#include "TolmoStore/MessageHeaderFields.h"

#include <span>
#include <string>

namespace tolmo::testing {

// The header reader the mail engine hands the store, built on the message parser.
inline MessageHeaderFields readHeaderFields(std::span<const std::uint8_t> bytes) {
    const MIMEHeaders headers(textOf(MIMEPart::headerBlock(bytes)));
    // Joins the shown forms of a header's addresses with ", ", so two addresses A and B give "A,
    // B".
    const auto listed = [&](std::string_view name) {
        std::string text;
        for (const auto& address : AddressList::parse(headers[name].value_or(""))) {
            if (!text.empty())
                text += ", ";
            text += address.shown();
        }
        return text;
    };
    MessageHeaderFields fields;
    fields.messageIDHeader = headers["Message-ID"];
    fields.references = headers["References"];
    fields.subject = headers.decoded("Subject").value_or("");
    // The first From address becomes the sender; with none, both sender fields keep their
    // defaults.
    if (auto from = AddressList::parse(headers["From"].value_or("")); !from.empty()) {
        fields.senderName = from.front().name;
        fields.senderAddress = from.front().address;
    }
    fields.recipients = listed("To");
    fields.copyRecipients = listed("Cc");
    if (auto date = headers["Date"])
        fields.date = MessageDate::parse(*date);
    return fields;
}

} // namespace tolmo::testing
