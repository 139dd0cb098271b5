/*
 * Builds messages with MessageBuilder and reads them back twice, once with this library's own
 * MIMEMessage and once through a Python script, so the builder isn't judged by its own library
 * alone. roundTrips() supplies the cases, and each one runs through both parameterised tests. The
 * small helpers bring what was sent into the form the readers give back, since addresses,
 * references and line ends differ in shape. The Python reading passes through a temporary file and
 * a child process that answers in JSON.
 */
#include "BuilderFixtures.h"
#include "TolmoMIME/AddressList.h"
#include "TolmoMIME/Building/MessageBuilder.h"
#include "TolmoMIME/HTMLText.h"
#include "TolmoMIME/MIMEMessage.h"
#include "TolmoMIME/MessageDate.h"
#include "TolmoShared/Base64.h"
#include "TolmoTestSupport/TemporaryDirectory.h"

#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <ostream>

namespace tolmo {
namespace {

using testing::simpleMessage;
using testing::textOf;

// The name also becomes the test's suffix, so it must be unique among the cases and hold only
// letters, digits or underscores. It is a bare pointer, so its text must outlive the case, as a
// string literal does.
struct RoundTrip {
    const char* name;
    OutgoingMessage message;
};

// Test listings name a case by its name, not by a dump of its bytes.
void PrintTo(const RoundTrip& trip, std::ostream* out) {
    *out << trip.name;
}

std::string repeated(std::string_view piece, int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += piece;
    return text;
}

// Each byte is i * 7 + 3 cut to eight bits: 3, 10, 17 and on to 255 at index 36, then 262 - 256 =
// 6. As 7 is odd, 256 bytes in a row hold each value once; a smaller size gives only some.
Bytes everyByte(std::size_t size) {
    Bytes data(size);
    for (std::size_t i = 0; i < size; ++i)
        data[i] = static_cast<std::uint8_t>(i * 7 + 3);
    return data;
}

std::vector<RoundTrip> roundTrips() {
    std::vector<RoundTrip> trips;
    {
        auto message = simpleMessage();
        message.from = MailAddress(std::string("J\xC3\xB6rg M\xC3\xBCller"), "joerg@example.de");
        // The second name needs quoting and escaping, or its comma would split the list; the third
        // address has no name at all.
        message.to = {MailAddress(std::string("\xE6\x9D\x8E\xE5\xB0\x8F\xE9\xBE\x8D"), "li@example.cn"),
                      MailAddress(std::string("Ann \"The\" Smith, Jr."), "ann@example.com"),
                      MailAddress(std::nullopt, "bare@example.org")};
        message.cc = {MailAddress(std::string("\xF0\x9F\x98\x80 Smiley Team"), "team@example.net")};
        // Both tests expect no Bcc field in the built message.
        message.bcc = {MailAddress(std::string("Hidden"), "hidden@example.com")};
        trips.push_back({"nonASCIIDisplayNames", message});
    }
    {
        auto message = simpleMessage();
        message.subject = repeated("A rather long subject line that goes on ", 8) + "and ends.";
        // push_back copies the message, so changing it for the next case leaves this one as it is.
        trips.push_back({"longPlainSubject", message});
        // The literal is split because a hex escape takes in every hex digit after it, and the
        // following e is one.
        message.subject = repeated("Gr\xC3\xBC\xC3\x9F"
                                   "e aus K\xC3\xB6ln \xF0\x9F\x8C\x89 ",
                                   12);
        trips.push_back({"longEncodedSubject", message});
        message.subject = "";
        trips.push_back({"emptySubject", message});
        message.subject =
            "x" + std::string(1500, ' ') + "y"; // no fold at its blanks could bring it under 998
        trips.push_back({"subjectWithALongGap", message});
    }
    {
        auto message = simpleMessage();
        // The 300 bytes become 400 characters of base64, and the 120 x's are also a run longer
        // than the 76 characters a quoted-printable line may have.
        message.html = "<html><body><h1>Report</h1><p>See the chart:</p>"
                       "<img src=\"data:image/png;base64," +
                       Base64::encode(everyByte(300)) +
                       "\" alt=\"chart\"><img src=\"cid:logo@example.com\">"
                       "<ul><li>caf\xC3\xA9 = 3\xE2\x82\xAC</li><li>" +
                       std::string(120, 'x') + "</li></ul>\n<p>.dot line</p></body></html>";
        trips.push_back({"htmlWithInlineImages", message});
    }
    {
        auto message = simpleMessage();
        // 57 bytes make exactly 76 characters of base64, one full line, while 5000 leave two bytes
        // over and need padding. The text file's CRLFs and leading dot must come back unchanged.
        message.attachments = {{"\xC3\x9C"
                                "bersicht 2024.pdf",
                                "application/pdf", everyByte(5000)},
                               {"\xE6\x8A\xA5\xE5\x91\x8A.docx",
                                "application/vnd.openxmlformats-officedocument.wordprocessingml.document",
                                everyByte(57)},
                               {"smile \xF0\x9F\x98\x80.txt", "text/plain", toBytes("line\r\n.line\r\n")},
                               {"empty", "application/octet-stream", {}}};
        trips.push_back({"attachmentsWithNonASCIINames", message});
        message.attachments = {
            {repeated("Quartalsbericht \xC3\x9C", 20) + ".pdf", "application/pdf", everyByte(10)}};
        trips.push_back({"attachmentNameInContinuations", message});
    }
    {
        auto message = simpleMessage();
        message.subject = "Re: Plans";
        message.inReplyTo = "<CAJ+x_Yz=Ab.c-d@mail.gmail.com>";
        for (int i = 0; i < 25; ++i)
            message.references.push_back("<thread." + std::to_string(i) + "@example.com>");
        message.references.push_back(*message.inReplyTo);
        trips.push_back({"threadingHeaders", message});
    }
    return trips;
}

class MessageRoundTrip : public ::testing::TestWithParam<RoundTrip> {
protected:
    static constexpr const char* boundary = "5B1C2D3E-4F50-6172-8394-A5B6C7D8E9F0";
};

std::vector<std::pair<std::string, std::string>> pairsOf(const std::vector<MailAddress>& addresses) {
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const auto& address : addresses)
        pairs.emplace_back(address.name.value_or(""), address.address);
    return pairs;
}

std::string joinedReferences(const OutgoingMessage& message) {
    std::string joined;
    for (const auto& reference : message.references)
        joined += (joined.empty() ? "" : " ") + reference;
    return joined;
}

// Drops the CR of each CRLF and searches on from the LF now at that index, so "a\r\nb" becomes
// "a\nb". A CR without an LF after it stays.
std::string lineFeeds(std::string text) {
    for (auto at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at))
        text.erase(at, 1);
    return text;
}

TEST_P(MessageRoundTrip, ourReaderGetsTheFieldsBack) {
    const auto& sent = GetParam().message;
    auto bytes = MessageBuilder::build(sent, boundary);
    MIMEMessage read(bytes);
    const auto& headers = read.root.headers;

    EXPECT_TRUE(read.root.warnings.empty());
    auto addressesOf = [&](const char* field) {
        auto value = headers[field];
        // A missing field counts as an empty list, which is what a message without Cc recipients
        // must match.
        return value ? pairsOf(AddressList::parse(*value))
                     : std::vector<std::pair<std::string, std::string>>{};
    };
    EXPECT_EQ(addressesOf("From"), pairsOf({sent.from}));
    EXPECT_EQ(addressesOf("To"), pairsOf(sent.to));
    EXPECT_EQ(addressesOf("Cc"), pairsOf(sent.cc));
    EXPECT_FALSE(headers["Bcc"]);
    // The "?" keeps a missing Subject from passing for the empty one in emptySubject.
    EXPECT_EQ(headers.decoded("Subject").value_or("?"), sent.subject);
    EXPECT_EQ(headers["Message-ID"], sent.messageID);
    EXPECT_EQ(headers["In-Reply-To"], sent.inReplyTo);
    EXPECT_EQ(headers["References"].value_or(""), joinedReferences(sent));
    auto date = MessageDate::parse(headers["Date"].value_or(""));
    ASSERT_TRUE(date);
    // The Date field carries whole seconds, so any fraction in the sent time is cut off before
    // comparing.
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::seconds>(date->time_since_epoch()),
              std::chrono::duration_cast<std::chrono::seconds>(sent.date.time_since_epoch()));

    EXPECT_EQ(read.htmlBody(), lineFeeds(sent.html));
    EXPECT_EQ(read.textBody(), lineFeeds(HTMLText::plainPart(sent.html)));
    auto attachments = read.attachments();
    // Stops the test on a different count, since the loop indexes both lists.
    ASSERT_EQ(attachments.size(), sent.attachments.size());
    for (std::size_t i = 0; i < attachments.size(); ++i) {
        EXPECT_EQ(attachments[i]->filename(), sent.attachments[i].filename);
        EXPECT_EQ(attachments[i]->contentType.value, sent.attachments[i].mimeType);
        EXPECT_EQ(attachments[i]->body, sent.attachments[i].data);
    }
}

nlohmann::json readWithPython(const Bytes& bytes) {
    testing::TemporaryDirectory folder;
    auto path = folder.path() / "message.eml";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the script opens it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::string command = "/usr/bin/python3 '" + std::string(TOLMO_SOURCE_DIR) + "/scripts/read-message' '" +
                          path.string() + "'";
    std::string output;
    // pclose waits for the script to end, so the folder outlives its use. If the pipe can't be
    // opened, the output stays empty and parsing it throws, which fails the test.
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        for (std::size_t count; (count = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            output.append(buffer, count);
        pclose(pipe);
    }
    return nlohmann::json::parse(output);
}

TEST_P(MessageRoundTrip, pythonsEmailPackageGetsTheFieldsBack) {
    const auto& sent = GetParam().message;
    auto read = readWithPython(MessageBuilder::build(sent, boundary));

    EXPECT_TRUE(read["defects"].empty()) << read["defects"];
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(read["from"].get<Pairs>(), pairsOf({sent.from}));
    EXPECT_EQ(read["to"].get<Pairs>(), pairsOf(sent.to));
    EXPECT_EQ(read["cc"].get<Pairs>(), pairsOf(sent.cc));
    EXPECT_TRUE(read["bcc"].empty());
    EXPECT_EQ(read["subject"], sent.subject);
    EXPECT_EQ(read["messageID"], sent.messageID);
    // A JSON null stands for a missing field; get<std::string>() would throw on it.
    EXPECT_EQ(read["inReplyTo"].is_null() ? std::optional<std::string>()
                                          : read["inReplyTo"].get<std::string>(),
              sent.inReplyTo);
    EXPECT_EQ(read["references"].is_null() ? "" : read["references"].get<std::string>(),
              joinedReferences(sent));
    EXPECT_EQ(read["date"].get<double>(),
              std::chrono::duration_cast<std::chrono::seconds>(sent.date.time_since_epoch()).count());
    // Without attachments the outermost part is the pair of text and HTML; with them, that is
    // wrapped in a mixed part.
    EXPECT_EQ(read["contentType"], sent.attachments.empty() ? "multipart/alternative" : "multipart/mixed");
    EXPECT_EQ(read["html"], lineFeeds(sent.html));
    EXPECT_EQ(read["plain"], lineFeeds(HTMLText::plainPart(sent.html)));
    ASSERT_EQ(read["attachments"].size(), sent.attachments.size());
    for (std::size_t i = 0; i < sent.attachments.size(); ++i) {
        const auto& attachment = read["attachments"][i];
        EXPECT_EQ(attachment["filename"], sent.attachments[i].filename);
        EXPECT_EQ(attachment["type"], sent.attachments[i].mimeType);
        // JSON strings hold text, not arbitrary bytes, so the data is compared in base64.
        EXPECT_EQ(attachment["data"], Base64::encode(sent.attachments[i].data));
    }
}

INSTANTIATE_TEST_SUITE_P(Messages, MessageRoundTrip, ::testing::ValuesIn(roundTrips()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tolmo
