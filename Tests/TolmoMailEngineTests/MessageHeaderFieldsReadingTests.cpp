/*
 * Passes header text to the header reader as bytes and checks the fields it hands back. The cases
 * are a full header block, fields that are missing or cannot be read, and a header with a body
 * behind it. Absence shows in two ways: sender name, Message-ID and date become nullopt, while
 * sender address, subject and recipients become empty strings.
 */
#include "TolmoMail/Engine/MessageHeaderFieldsReading.h"

#include <gtest/gtest.h>
#include <string>

namespace tolmo {
namespace {

MessageHeaderFields read(const std::string& text) {
    return MessageHeaderFieldsReading::read(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

TEST(MessageHeaderFieldsReading, ReadsTheListFieldsOfAHeaderBlock) {
    auto fields = read("message-ID: < a@x.org >\r\n"
                       "References: <r1@x.org> <r2@x.org>\r\n"
                       "From: \"Ann Example\" <ann@x.org>, bob@x.org\r\n"
                       "To: Bob <bob@x.org>, carol@x.org\r\n"
                       "Cc: =?UTF-8?Q?J=C3=B6rg?= <joerg@x.org>\r\n"
                       "Subject: =?UTF-8?B?R3LDvMOfZQ==?= aus Bern\r\n"
                       "Date: Mon, 2 Mar 2026 10:00:00 +0100\r\n"
                       "\r\n");
    // The name is found although written "message-ID", and the value keeps its brackets and inner
    // spaces.
    EXPECT_EQ(fields.messageIDHeader, "< a@x.org >");
    EXPECT_EQ(fields.references, "<r1@x.org> <r2@x.org>");
    // From lists two people; the first alone gives name and address, and the quotes are dropped.
    EXPECT_EQ(fields.senderName, "Ann Example");
    EXPECT_EQ(fields.senderAddress, "ann@x.org");
    EXPECT_EQ(fields.recipients, "Bob <bob@x.org>, carol@x.org");
    EXPECT_EQ(fields.copyRecipients, "Jörg <joerg@x.org>");
    EXPECT_EQ(fields.subject, "Grüße aus Bern");
    // 10:00 at +0100 is 09:00 UTC.
    EXPECT_EQ(fields.date, std::chrono::sys_days(std::chrono::year(2026) / 3 / 2) + std::chrono::hours(9));
}

TEST(MessageHeaderFieldsReading, MissingOrUnreadableFieldsGiveEmptyValues) {
    // The second header has both fields, but no address in From and no date in Date.
    for (const std::string& header : {std::string("X-Other: 1\r\n\r\nbody"),
                                      std::string("From: undisclosed\r\nDate: sometime soon\r\n\r\n")}) {
        SCOPED_TRACE(header);
        auto fields = read(header);
        EXPECT_EQ(fields.senderAddress, "");
        EXPECT_EQ(fields.senderName, std::nullopt);
        EXPECT_EQ(fields.subject, "");
        EXPECT_EQ(fields.recipients, "");
        EXPECT_EQ(fields.messageIDHeader, std::nullopt);
        EXPECT_EQ(fields.date, std::nullopt);
    }
}

TEST(MessageHeaderFieldsReading, AWholeMessageReadsAsItsHeader) {
    auto fields =
        read("Subject: First\r\nFrom: ann@x.org\r\n\r\nSubject: not a header\r\nFrom: eve@x.org\r\n");
    // The blank line ends the header, so the second Subject and From are body text.
    EXPECT_EQ(fields.subject, "First");
    EXPECT_EQ(fields.senderAddress, "ann@x.org");
    EXPECT_EQ(fields.senderName, std::nullopt);
}

} // namespace
} // namespace tolmo
