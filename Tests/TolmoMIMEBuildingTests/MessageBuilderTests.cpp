/*
 * Tests the writing of an outgoing message as MIME bytes, from whole messages down to the single
 * encoders. build checks the values, writes the header and puts a plain-text and an HTML part into
 * a multipart/alternative; with attachments, that becomes the first part of a multipart/mixed. The
 * tests pass a fixed boundary and compare exact text, or cut the result up with linesOf and
 * headerOf to check lengths and line ends. Two limits recur: header lines are folded to 78
 * characters where the value allows it, and no line may pass 998. Bad addresses, identifiers,
 * types or boundaries end in OutgoingMessageError.
 */
#include "BuilderFixtures.h"
#include "TolmoMIME/Building/MessageBuilder.h"
#include "TolmoMIME/Building/OutgoingMessageError.h"
#include "TolmoMIME/UnicodeText.h"
#include "TolmoShared/Base64.h"

#include <gtest/gtest.h>
#include <sstream>

namespace tolmo {
namespace {

using testing::fifthOfMarch2024;
using testing::FixedTimeZone;
using testing::simpleMessage;
using testing::textOf;

// Passed in so that the output can be compared exactly. build puts "alt-" or "mix-" before it,
// which keeps the nested delimiters apart.
const std::string boundary = "0D9F5D2E-3C1B-4F6A-9E2D-7A1B2C3D4E5F";

// Splits at CRLF only, so a lone CR or LF stays inside a line. What follows the last CRLF is added
// even when empty: "a\r\n" gives "a" and "". The result therefore has at least one entry.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (auto end = text.find("\r\n"); end != std::string::npos; end = text.find("\r\n", start)) {
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    lines.push_back(text.substr(start));
    return lines;
}

// Stops before the blank line, so the last header line comes without its CRLF. If there is no
// blank line, find gives npos and the whole text comes back.
std::string headerOf(const std::string& message) {
    return message.substr(0, message.find("\r\n\r\n"));
}

TEST(MessageBuilder, writesTheWholeMessageWithoutAttachments) {
    // Without a fixed zone the Date line would follow the machine's setting; 13:03:07 UTC is
    // 14:03:07 in Berlin in winter.
    FixedTimeZone zone("Europe/Berlin");
    auto message = simpleMessage();
    message.cc = {MailAddress(std::string("Ca\"rl"), "carl@example.net"),
                  MailAddress(std::nullopt, "d@example.net")};
    message.bcc = {MailAddress(std::nullopt, "hidden@example.com")};
    message.inReplyTo = "<0@example.com>";
    message.references = {"<a@example.com>", "<0@example.com>"};
    message.html = "<p>Price: 5=5</p>";
    // The plain part is the HTML without its tags, and "=" becomes "=3D" in both parts. The quote
    // in the Cc name gets a backslash, and an address without a name goes without angle brackets.
    // The Bcc address appears nowhere.
    EXPECT_EQ(textOf(MessageBuilder::build(message, boundary)),
              "Date: Tue, 5 Mar 2024 14:03:07 +0100\r\n"
              "From: \"Ann Smith\" <ann@example.com>\r\n"
              "To: bob@example.org\r\n"
              "Cc: \"Ca\\\"rl\" <carl@example.net>, d@example.net\r\n"
              "Subject: Hello\r\n"
              "Message-ID: <1@example.com>\r\n"
              "In-Reply-To: <0@example.com>\r\n"
              "References: <a@example.com> <0@example.com>\r\n"
              "MIME-Version: 1.0\r\n"
              // Folded: the line would be 88 characters long.
              "Content-Type: multipart/alternative;\r\n boundary=\"alt-" +
                  boundary +
                  "\"\r\n"
                  "\r\n"
                  "--alt-" +
                  boundary +
                  "\r\n"
                  "Content-Type: text/plain; charset=utf-8\r\n"
                  "Content-Transfer-Encoding: quoted-printable\r\n"
                  "\r\n"
                  "Price: 5=3D5\r\n"
                  "--alt-" +
                  boundary +
                  "\r\n"
                  "Content-Type: text/html; charset=utf-8\r\n"
                  "Content-Transfer-Encoding: quoted-printable\r\n"
                  "\r\n"
                  "<p>Price: 5=3D5</p>\r\n"
                  "--alt-" +
                  boundary + "--\r\n");
}

TEST(MessageBuilder, wrapsTheAlternativeWithAttachmentsInOrder) {
    auto message = simpleMessage();
    message.attachments = {{"a.txt", "text/plain", toBytes("first")},
                           {"b.bin", "application/octet-stream", {0, 1}}};
    auto text = textOf(MessageBuilder::build(message, boundary));
    auto body = text.substr(text.find("\r\n\r\n") + 4);
    EXPECT_TRUE(
        headerOf(text).ends_with("\r\nContent-Type: multipart/mixed;\r\n boundary=\"mix-" + boundary + "\""));
    auto alternative = MessageBuilder::multipart(
        "alt-" + boundary,
        {"Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\nHi",
         "Content-Type: text/html; charset=utf-8\r\nContent-Transfer-Encoding: "
         "quoted-printable\r\n\r\n<p>Hi</p>"});
    // The nested Content-Type stays on one line of 88 characters, unlike the folded one in the
    // message header. alternative already ends in CRLF; the CRLF added after it belongs to the
    // next delimiter. "first" is Zmlyc3Q= in Base64 and the bytes 0 and 1 are AAE=. Even the dot
    // of a file name is escaped, as %2E.
    EXPECT_EQ(body,
              "--mix-" + boundary + "\r\n" + "Content-Type: multipart/alternative; boundary=\"alt-" +
                  boundary + "\"\r\n\r\n" + alternative + "\r\n" + "--mix-" + boundary + "\r\n" +
                  "Content-Type: text/plain\r\nContent-Disposition: attachment; filename*=utf-8''a%2Etxt\r\n"
                  "Content-Transfer-Encoding: base64\r\n\r\nZmlyc3Q=\r\n" +
                  "--mix-" + boundary + "\r\n" +
                  "Content-Type: application/octet-stream\r\nContent-Disposition: attachment; "
                  "filename*=utf-8''b%2Ebin\r\nContent-Transfer-Encoding: base64\r\n\r\nAAE=\r\n" +
                  "--mix-" + boundary + "--\r\n");
    EXPECT_NE(alternative.find("\r\n--alt-" + boundary + "--\r\n"), std::string::npos);
}

TEST(MessageBuilder, omitsEmptyRecipientLinesAndNeverWritesBcc) {
    auto message = simpleMessage();
    message.to.clear();
    auto withoutBcc = textOf(MessageBuilder::build(message, boundary));
    message.bcc = {MailAddress(std::string("Secret"), "secret@example.com")};
    auto withBcc = textOf(MessageBuilder::build(message, boundary));
    EXPECT_EQ(withBcc, withoutBcc);
    EXPECT_EQ(withBcc.find("secret"), std::string::npos);
    // The leading CRLF ties the match to the start of a line; a bare "To:" would also be found in
    // "In-Reply-To:".
    EXPECT_EQ(headerOf(withBcc).find("\r\nTo:"), std::string::npos);
    EXPECT_EQ(headerOf(withBcc).find("\r\nCc:"), std::string::npos);
}

TEST(MessageBuilder, everyLineEndsWithCRLF) {
    auto message = simpleMessage();
    message.html = "<p>one\nline\rand\r\nmore</p>";
    message.attachments = {{"x", "text/plain", toBytes("a\nb\r")}};
    auto text = textOf(MessageBuilder::build(message, boundary));
    // The index checks come first in both conditions, so a stray break at either edge of the text
    // fails the test instead of reading beyond it.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            EXPECT_TRUE(i > 0 && text[i - 1] == '\r') << i;
        }
        if (text[i] == '\r') {
            EXPECT_TRUE(i + 1 < text.size() && text[i + 1] == '\n') << i;
        }
    }
    EXPECT_TRUE(text.ends_with("--\r\n"));
}

TEST(MessageBuilderEncodedWords, leavesPlainTextAndEncodesTheRest) {
    std::string fiftyE;
    for (int i = 0; i < 50; ++i)
        fiftyE += "\xC3\xA9";
    std::string twentyTwoE(fiftyE.substr(0, 44)), sixE(fiftyE.substr(0, 12));
    // A word may have 75 characters: 12 go to "=?UTF-8?B?" and "?=", and of the other 63 Base64
    // can use 60, which carry 45 bytes. An é takes 2 bytes, so 22 of them fill a word with 44, and
    // fifty split into 22, 22 and 6. The line break before "Bcc:" is encoded with the text around
    // it and so cannot start a header line of its own.
    const std::pair<std::string, std::string> cases[] = {
        {"Hello", "Hello"},
        {"", ""},
        {std::string(200, 'a'), std::string(200, 'a')}, // no encoding for length alone
        {"Gr\xC3\xBC\xC3\x9F"
         "e",
         "=?UTF-8?B?R3LDvMOfZQ==?="},
        {fiftyE, "=?UTF-8?B?w6nDqcOpw6nDqcOpw6nDqcOpw6nDqcOpw6nDqcOpw6nDqcOpw6nDqcOpw6k=?=\r\n"
                 " =?UTF-8?B?w6nDqcOpw6nDqcOpw6nDqcOpw6nDqcOpw6nDqcOpw6nDqcOpw6nDqcOpw6k=?=\r\n"
                 " =?UTF-8?B?w6nDqcOpw6nDqcOp?="},
        {"a\r\nBcc: x@example.com", "=?UTF-8?B?YQ0KQmNjOiB4QGV4YW1wbGUuY29t?="},
        {"bell\x07", "=?UTF-8?B?YmVsbAc=?="},
        // Typed text that a reader would decode as an encoded word is carried encoded.
        {"=?UTF-8?B?SGk=?=", "=?UTF-8?B?PT9VVEYtOD9CP1NHaz0/PQ==?="},
        {"a = b? c", "a = b? c"},
    };
    for (const auto& [text, words] : cases)
        EXPECT_EQ(MessageBuilder::encodedWords(text), words) << text;
}

// Every encoded word carries whole characters, is never empty and never longer than 75 characters, even for
// a character longer than one word can hold.
TEST(MessageBuilderEncodedWords, neverSplitsACharacterNorWritesAnEmptyOrOverlongWord) {
    std::string family =
        "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7"; // 18 bytes
    std::string zalgo = "Z";
    for (int i = 0; i < 40; ++i)
        zalgo += "\xCC\x81"; // one character of 81 bytes
    // 43 letters leave room for 2 bytes, so the family of 18 moves on to the next word. Of three
    // families, two take 36 bytes and the third would bring that to 54, over 45. The 81 bytes of
    // zalgo fit no word and have to be split, but only between code points, or a piece would not
    // be valid UTF-8.
    for (const auto& text :
         {std::string(43, 'x') + family, family + family + family, "\xC3\xA9" + zalgo + "x"}) {
        auto words = MessageBuilder::encodedWords(text);
        std::string decoded;
        for (const auto& word : linesOf(words)) {
            // Words after the first begin with the blank of the fold; find skips it, so the sizes
            // count the word alone.
            auto encoded = word.substr(word.find("=?"));
            EXPECT_LE(encoded.size(), 75u);
            EXPECT_GT(encoded.size(), 12u) << "empty word in " << words;
            // 10 is the length of "=?UTF-8?B?", and 12 adds the closing "?=".
            auto payload = encoded.substr(10, encoded.size() - 12);
            auto piece = testing::textOf(*Base64::decodeSkippingOthers(bytesOf(payload)));
            EXPECT_TRUE(UnicodeText::isValidUTF8(piece)) << words;
            decoded += piece;
        }
        // The pieces joined without the folds must give the text back, since readers drop white
        // space between neighbouring encoded words.
        EXPECT_EQ(decoded, text);
    }
    // A character that fits a word goes whole into the next one.
    auto split = linesOf(MessageBuilder::encodedWords(std::string(43, 'x') + family));
    ASSERT_EQ(split.size(), 2u);
    EXPECT_EQ(split[1], " =?UTF-8?B?" + Base64::encode(bytesOf(family)) + "?=");
}

TEST(MessageBuilderAddressHeader, quotesPlainNamesAndEncodesOthers) {
    // An empty name counts as none. Quotes and backslashes get a backslash inside the quoted form,
    // while an encoded name goes without quotes, because an encoded word is not decoded inside a
    // quoted string.
    const std::pair<MailAddress, std::string> cases[] = {
        {{std::nullopt, "a@example.com"}, "a@example.com"},
        {{std::string(""), "a@example.com"}, "a@example.com"},
        {{std::string("Ann"), "a@example.com"}, "\"Ann\" <a@example.com>"},
        {{std::string("Say \"hi\" \\o/"), "a@example.com"}, "\"Say \\\"hi\\\" \\\\o/\" <a@example.com>"},
        {{std::string("Ren\xC3\xA9"), "r@example.com"}, "=?UTF-8?B?UmVuw6k=?= <r@example.com>"},
    };
    for (const auto& [address, header] : cases)
        EXPECT_EQ(MessageBuilder::addressHeader(address), header);
}

TEST(MessageBuilderQuotedPrintable, encodesBytesAndBreaksSoftlyAt75) {
    // A blank or tab is encoded at the end of the text, where it could be lost on the way, while a
    // blank between letters stays. LF and CRLF both come out as CRLF, and a lone CR as =0D. 75
    // characters and the "=" of a soft break make 76; 72 letters and "=3D" come to exactly 75 and
    // need no break.
    const std::pair<std::string, std::string> cases[] = {
        {"a=b", "a=3Db"},
        {"x ", "x=20"},
        {"x\t", "x=09"},
        {"a b", "a b"},
        {"", ""},
        {"end\n", "end\r\n"},
        {"one\r\ntwo\n\nthree", "one\r\ntwo\r\n\r\nthree"},
        {"lone\rcr", "lone=0Dcr"},
        {"caf\xC3\xA9", "caf=C3=A9"},
        {"\x7F", "=7F"},
        {std::string(100, 'a'), std::string(75, 'a') + "=\r\n" + std::string(25, 'a')},
        // A three-character token is never split: 74 letters leave no room for "=3D".
        {std::string(74, 'a') + "=", std::string(74, 'a') + "=\r\n=3D"},
        {std::string(72, 'a') + "=", std::string(72, 'a') + "=3D"},
    };
    for (const auto& [text, encoded] : cases)
        EXPECT_EQ(MessageBuilder::quotedPrintable(text), encoded) << text;
}

TEST(MessageBuilderAttachmentPart, percentEncodesTheNameAndCutsBase64Lines) {
    auto part = [](std::string name, std::size_t size) {
        return MessageBuilder::attachmentPart({std::move(name), "application/pdf", Bytes(size, 'x')});
    };
    EXPECT_NE(part("Report 2024.pdf", 1).find("filename*=utf-8''Report%202024%2Epdf\r\n"), std::string::npos);
    // The literal is cut after \x9C because the b that follows would be read as a further hex
    // digit.
    EXPECT_NE(part("\xC3\x9C"
                   "bersicht.pdf",
                   1)
                  .find("filename*=utf-8''%C3%9Cbersicht%2Epdf\r\n"),
              std::string::npos);
    // "filename*=" does not contain "name=", so this rules out a plain filename or name parameter
    // beside the encoded one.
    EXPECT_EQ(part("x", 1).find("name="), std::string::npos);

    auto base64Of = [](const std::string& part) { return part.substr(part.find("\r\n\r\n") + 4); };
    // 57 bytes are 19 groups of 3 and give 19 times 4 = 76 characters, one full line with no CRLF
    // after it. Byte 58 starts a second line as "eA==", and no bytes give no text at all.
    auto one = linesOf(base64Of(part("x", 57)));
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].size(), 76u);
    auto two = linesOf(base64Of(part("x", 58)));
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0].size(), 76u);
    EXPECT_EQ(two[1], "eA==");
    EXPECT_EQ(base64Of(part("x", 0)), "");
}

TEST(MessageBuilderDateHeader, writesEnglishNamesADayWithoutZeroAndTheZoneOffset) {
    struct Case {
        const char* zone;
        std::chrono::system_clock::time_point date;
        std::string header;
    };
    // The last date is 120 days on, in summer time, so the offset has to be the one valid on that
    // date. America/St_Johns covers a negative offset with minutes: 13:03 less 3:30 is 09:33.
    for (const auto& [zone, date, header] : std::vector<Case>{
             {"Europe/Berlin", fifthOfMarch2024(), "Tue, 5 Mar 2024 14:03:07 +0100"},
             {"UTC", fifthOfMarch2024(), "Tue, 5 Mar 2024 13:03:07 +0000"},
             {"America/St_Johns", fifthOfMarch2024(), "Tue, 5 Mar 2024 09:33:07 -0330"},
             {"Europe/Berlin", fifthOfMarch2024() + std::chrono::hours(24 * 120),
              "Wed, 3 Jul 2024 15:03:07 +0200"},
         }) {
        // Ends with each pass, so the former zone is back before the next one is set.
        FixedTimeZone fixed(zone);
        EXPECT_EQ(MessageBuilder::dateHeader(date), header) << zone;
    }
}

TEST(MessageBuilderFolding, keepsEveryHeaderLineWithinBoundsAndUnfoldsToTheValue) {
    auto message = simpleMessage();
    std::string longSubject;
    for (int i = 0; i < 40; ++i)
        longSubject += "word" + std::to_string(i) + " ";
    longSubject += "end";
    message.subject = longSubject;
    for (int i = 0; i < 30; ++i)
        message.to.push_back(MailAddress(std::nullopt, "person" + std::to_string(i) + "@example.org"));
    for (int i = 0; i < 40; ++i)
        message.references.push_back("<ref" + std::to_string(i) + "@example.com>");
    auto header = headerOf(textOf(MessageBuilder::build(message, boundary)));

    for (const auto& line : linesOf(header))
        EXPECT_LE(line.size(), 78u) << line;
    auto unfolded = header;
    // Erases the CRLF and leaves the blank, which belongs to the value. Each pass removes one
    // fold, so the loop ends.
    for (auto at = unfolded.find("\r\n "); at != std::string::npos; at = unfolded.find("\r\n "))
        unfolded.erase(at, 2);
    EXPECT_NE(unfolded.find("\r\nSubject: " + longSubject + "\r\n"), std::string::npos);
    EXPECT_NE(unfolded.find("To: bob@example.org, person0@example.org, person1@example.org,"),
              std::string::npos);
    EXPECT_NE(unfolded.find("<ref38@example.com> <ref39@example.com>\r\n"), std::string::npos);
}

TEST(MessageBuilderFolding, encodesAPlainRunTooLongForAnyLine) {
    auto message = simpleMessage();
    // 1200 characters without a blank give no place to fold, and neither does a name of 1100. Both
    // go out as encoded words although they are plain ASCII, which encodedWords leaves alone at
    // 200 letters.
    message.subject = std::string(1200, 'x');
    message.from = MailAddress(std::string(1100, 'n'), "ann@example.com");
    auto header = headerOf(textOf(MessageBuilder::build(message, boundary)));
    for (const auto& line : linesOf(header))
        EXPECT_LE(line.size(), 998u);
    EXPECT_NE(header.find("Subject: =?UTF-8?B?"), std::string::npos);
    EXPECT_NE(header.find("From: =?UTF-8?B?"), std::string::npos);
}

// Values no fold at white space could bring under 998 characters a line: runs of blanks, a word with
// blanks behind it, a quoted name whose escapes double it, a file name of 100 KB. Each is encoded or split;
// no line of the whole message passes 998.
TEST(MessageBuilderFolding, keepsEveryLineOfTheMessageWithinBoundsWhateverTheValues) {
    struct Case {
        const char* name;
        void (*shape)(OutgoingMessage&);
    };
    const Case cases[] = {
        {"subjectOfBlanks", [](OutgoingMessage& m) { m.subject = std::string(2000, ' '); }},
        {"wordWithBlanksBehindIt", [](OutgoingMessage& m) { m.subject = "x" + std::string(1500, ' '); }},
        {"longWordsAndLongGaps",
         [](OutgoingMessage& m) {
             // Each run is below 998, but a fold before the gap would leave the gap and the second
             // word together, 1800 characters.
             m.subject = std::string(900, 'a') + std::string(900, ' ') + std::string(900, 'b');
         }},
        {"nameOfQuotes", [](OutgoingMessage& m) { m.from.name = std::string(600, '"'); }},
        {"hugeFileName",
         [](OutgoingMessage& m) {
             m.attachments = {{std::string(100 * 1024, 'n') + ".pdf", "application/pdf", {1, 2, 3}}};
         }},
        {"longNonASCIIFileName",
         [](OutgoingMessage& m) {
             std::string name;
             // Each ü becomes %C3%BC, 6 characters, so 200 of them make 1200.
             for (int i = 0; i < 200; ++i)
                 name += "\xC3\xBC";
             m.attachments = {{name, "text/plain", {}}};
         }},
    };
    for (const auto& c : cases) {
        auto message = simpleMessage();
        c.shape(message);
        auto text = textOf(MessageBuilder::build(message, boundary));
        std::size_t longest = 0;
        for (const auto& line : linesOf(text))
            longest = std::max(longest, line.size());
        EXPECT_LE(longest, 998u) << c.name;
    }
}

TEST(MessageBuilderAttachmentPart, writesALongFileNameInContinuationsThatKeepEveryEscapeWhole) {
    // Escaped, the name has 58 + 6 + 70 = 134 characters, cut into pieces of 58, 60 and 16. Three
    // other header lines bring the total to six.
    std::string name = std::string(58, 'a') + "\xC3\xBC" + std::string(70, 'b');
    auto part = MessageBuilder::attachmentPart({name, "text/plain", {}});
    auto header = part.substr(0, part.find("\r\n\r\n"));
    auto lines = linesOf(header);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "Content-Type: text/plain");
    EXPECT_EQ(lines[1], "Content-Disposition: attachment;");
    // A piece is 60 characters, but the escape "%C3" would have been cut after its "C": it moves on whole.
    EXPECT_EQ(lines[2], " filename*0*=utf-8''" + std::string(58, 'a') + ";");
    // 6 characters of escapes and 54 letters fill the 60. The charset stands in piece 0 alone.
    EXPECT_EQ(lines[3], " filename*1*=%C3%BC" + std::string(54, 'b') + ";");
    // The remaining 70 - 54 = 16 letters, with no semicolon because no parameter follows.
    EXPECT_EQ(lines[4], " filename*2*=" + std::string(16, 'b'));
    EXPECT_EQ(lines[5], "Content-Transfer-Encoding: base64");
}

TEST(MessageBuilder, refusesHeaderValuesThatWouldChangeTheHeader) {
    struct Case {
        const char* name;
        void (*spoil)(OutgoingMessage&);
        std::string sentence;
    };
    const Case cases[] = {
        {"messageIDWithLineBreak",
         [](OutgoingMessage& m) { m.messageID = "<1@example.com>\r\nBcc: x@evil.example"; },
         "The Message-ID \"<1@example.com>??Bcc: x@evil.example\" is not a valid message identifier."},
        {"messageIDWithoutBrackets", [](OutgoingMessage& m) { m.messageID = "1@example.com"; },
         "The Message-ID \"1@example.com\" is not a valid message identifier."},
        {"messageIDWithSpace", [](OutgoingMessage& m) { m.messageID = "<a b@example.com>"; },
         "The Message-ID \"<a b@example.com>\" is not a valid message identifier."},
        {"inReplyToWithControl", [](OutgoingMessage& m) { m.inReplyTo = std::string("<0@example.com>\x01"); },
         "The In-Reply-To identifier \"<0@example.com>?\" is not a valid message identifier."},
        {"referenceWithLineFeed",
         [](OutgoingMessage& m) {
             m.references = {"<a@x.example>", "<b@x.example>\nX: y"};
         },
         "The References identifier \"<b@x.example>?X: y\" is not a valid message identifier."},
        {"fromWithLineBreak",
         [](OutgoingMessage& m) { m.from.address = "ann@example.com\r\nBcc: x@evil.example"; },
         "The address \"ann@example.com??Bcc: x@evil.example\" is not a valid email address."},
        {"toWithAngle",
         [](OutgoingMessage& m) { m.to = {MailAddress(std::nullopt, "b@example.org>, <c@evil.example")}; },
         "The address \"b@example.org>, <c@evil.example\" is not a valid email address."},
        {"ccWithoutAt", [](OutgoingMessage& m) { m.cc = {MailAddress(std::nullopt, "nobody")}; },
         "The address \"nobody\" is not a valid email address."},
        {"bccNonASCII",
         [](OutgoingMessage& m) { m.bcc = {MailAddress(std::nullopt, "j\xC3\xB6rg@example.de")}; },
         "The address \"j\xC3\xB6rg@example.de\" is not a valid email address."},
        {"mimeTypeWithLineBreak",
         [](OutgoingMessage& m) {
             m.attachments = {{"a.pdf", "application/pdf\r\nX-Evil: 1", {}}};
         },
         "The attachment \"a.pdf\" has the invalid type \"application/pdf??X-Evil: 1\"."},
        {"mimeTypeWithoutSubtype",
         [](OutgoingMessage& m) {
             m.attachments = {{"a", "pdf", {}}};
         },
         "The attachment \"a\" has the invalid type \"pdf\"."},
        // Too long for any line, and never folded inside.
        {"inReplyToOf987Characters",
         [](OutgoingMessage& m) { m.inReplyTo = "<" + std::string(980, 'i') + "@b.cd>"; },
         "The In-Reply-To identifier \"<" + std::string(199, 'i') + "...\" is too long for a header line."},
        {"messageIDOf990Characters",
         [](OutgoingMessage& m) { m.messageID = "<" + std::string(983, 'm') + "@b.cd>"; },
         "The Message-ID \"<" + std::string(199, 'm') + "...\" is too long for a header line."},
        {"mimeTypeOf990Characters",
         [](OutgoingMessage& m) {
             m.attachments = {{"a", "application/" + std::string(978, 'x'), {}}};
         },
         "The attachment \"a\" has a type \"application/" + std::string(188, 'x') +
             "...\" too long for a header line."},
        {"addressOf995Characters",
         [](OutgoingMessage& m) {
             m.to = {MailAddress(std::nullopt, std::string(983, 'a') + "@example.com")};
         },
         "The address \"" + std::string(200, 'a') + "...\" is too long for a header line."},
    };
    for (const auto& bad : cases) {
        auto message = simpleMessage();
        bad.spoil(message);
        try {
            // Called for its exception alone. If it returns, ADD_FAILURE records that and the loop
            // goes on, so one missing refusal does not hide the others.
            MessageBuilder::build(message, boundary);
            ADD_FAILURE() << bad.name << " was built";
        } catch (const OutgoingMessageError& error) {
            EXPECT_EQ(error.userMessage(), bad.sentence) << bad.name;
        }
    }
    // The boundary goes into a header line as well, so a line break in it is refused too.
    EXPECT_THROW(MessageBuilder::build(simpleMessage(), "b\r\nX: y"), OutgoingMessageError);
}

TEST(MessageBuilder, acceptsTheIdentifiersAndTypesRealMailUses) {
    auto message = simpleMessage();
    // These values guard against checks that are too strict: signs such as + and = in an
    // identifier, an address literal in brackets, a blank inside a quoted local part, and a type
    // parameter whose quoted value holds a semicolon.
    message.messageID = "<CAJ+x_Yz=Ab.c-d@mail.gmail.com>";
    message.inReplyTo = "<20240305.1234@[192.0.2.1]>";
    message.from.address = "\"john smith\"@example.com";
    message.to = {MailAddress(std::nullopt, "first.last+tag@sub.example.co.uk")};
    message.attachments = {{"a", "text/plain; charset=utf-8", {}},
                           {"b", "application/vnd.ms-excel", {}},
                           {"c", "text/x-c; name=\"a;b\"", {}}};
    EXPECT_NO_THROW(MessageBuilder::build(message, boundary));
}

TEST(OutgoingMessage, envelopeRecipientsAreToCcAndBccInOrderWithoutNames) {
    OutgoingMessage message;
    message.to = {MailAddress(std::string("A"), "a@x.example"), MailAddress(std::nullopt, "b@x.example")};
    message.cc = {MailAddress(std::nullopt, "a@x.example")};
    message.bcc = {MailAddress(std::string("C"), "c@x.example")};
    EXPECT_EQ(message.envelopeRecipients(),
              (std::vector<std::string>{"a@x.example", "b@x.example", "a@x.example", "c@x.example"}));
}

} // namespace
} // namespace tolmo
