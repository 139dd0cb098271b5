/*
 * Runs the parser over a directory of messages written for another mail library. One test pushes
 * every message through the calls a reader makes and only asks that they come back; the other two
 * compare chosen messages with known types, attachment names and decoded bodies. The directory
 * need not exist on the machine, so each test first looks for it and skips itself if it is absent.
 */
#include "MIMETestSupport.h"
#include "TolmoMIME/AddressList.h"
#include "TolmoMIME/HTMLText.h"
#include "TolmoMIME/MIMEMessage.h"
#include "TolmoMIME/MessageDate.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace tolmo;
using tolmo::testing::contents;
using tolmo::testing::text;

namespace {

// Messages others wrote to test their own mail library (Debian's libpython3.11-testsuite).
const std::filesystem::path corpus = TOLMO_EMAIL_CORPUS_DIR;

std::string corpusMessage(const std::string& name) {
    return contents(corpus / name);
}

std::vector<std::string> typesOf(const MIMEMessage& message) {
    // Follows the depth-first order of allParts, containers included, so an expected list names
    // each multipart before its parts.
    std::vector<std::string> out;
    for (const MIMEPart* part : message.root.allParts())
        out.push_back(part->contentType.value);
    return out;
}

TEST(RealMessages, everyMessageOfTheCorpusParses) {
    // GTEST_SKIP returns from the test, so the directory iterator below, which throws on a missing
    // directory, is never reached.
    if (!std::filesystem::is_directory(corpus))
        GTEST_SKIP() << "the Python email test messages are not installed";
    std::size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        std::string name = entry.path().filename().string();
        // rfind with position 0 can match only at the start, so this passes over files whose names
        // don't begin with "msg_".
        if (name.rfind("msg_", 0) != 0)
            continue;
        ++count;
        std::string raw = contents(entry.path());
        MIMEMessage message(bytesOf(raw));
        // Adds the file name to each failure reported until the end of this pass of the loop.
        SCOPED_TRACE(name);
        EXPECT_FALSE(message.root.allParts().empty());
        // Everything a reader asks of a message, on every message.
        (void)message.readableHTML();
        (void)message.preview();
        (void)message.hasAttachments();
        // The pointers lead into message, which lives until the end of this pass.
        for (const MIMEPart* part : message.attachments())
            (void)part->filename();
        // These results are thrown away: a field may be absent or unreadable in such messages, and
        // the test only asks that reading it neither crashes nor throws.
        for (const char* field : {"From", "To", "Cc"}) {
            if (auto value = message.root.headers.decoded(field))
                (void)AddressList::parse(*value);
        }
        if (auto date = message.root.headers["Date"])
            (void)MessageDate::parse(*date);
    }
    // Guards against an empty or changed directory, where the loop would pass without having
    // checked anything.
    EXPECT_GT(count, 40u);
}

TEST(RealMessages, chosenMessagesGiveTheirParts) {
    if (!std::filesystem::is_directory(corpus))
        GTEST_SKIP() << "the Python email test messages are not installed";
    struct Case {
        std::string name;
        std::vector<std::string> types;
        std::vector<std::string> attachmentNames;
    };
    // Parts inside a nested multipart are listed in line with the others, as in msg_38.txt, where
    // two containers follow the root. A text part need not be an attachment: msg_04.txt has two
    // that are, while msg_10.txt and msg_38.txt have none. A detached signature counts as one.
    const Case cases[] = {
        {"msg_04.txt", {"multipart/mixed", "text/plain", "text/plain"}, {"msg.txt", "msg.txt"}},
        {"msg_07.txt", {"multipart/mixed", "text/plain", "image/gif"}, {"dingusfish.gif"}},
        {"msg_26.txt", {"multipart/mixed", "text/plain", "application/riscos"}, {"clock.bmp"}},
        {"msg_38.txt",
         {"multipart/mixed", "multipart/mixed", "multipart/alternative", "text/plain", "text/plain",
          "text/plain", "text/plain"},
         {}},
        {"msg_45.txt", {"multipart/signed", "text/plain", "application/pgp-signature"}, {"signature.asc"}},
        {"msg_10.txt",
         {"multipart/mixed", "text/plain", "text/html", "text/plain", "text/plain", "text/plain"},
         {}},
        {"msg_36.txt",
         {"multipart/mixed", "text/plain", "multipart/alternative", "message/external-body",
          "message/external-body"},
         {"draft-ietf-mboned-mix-00.txt"}},
    };
    for (const Case& c : cases) {
        MIMEMessage message(bytesOf(corpusMessage(c.name)));
        EXPECT_EQ(typesOf(message), c.types) << c.name;
        // Attachments without a filename appear as "(none)", so they can't drop out of the
        // comparison unseen.
        std::vector<std::string> names;
        for (const MIMEPart* part : message.attachments())
            names.push_back(part->filename().value_or("(none)"));
        EXPECT_EQ(names, c.attachmentNames) << c.name;
    }
}

TEST(RealMessages, decodesEachTransferEncoding) {
    if (!std::filesystem::is_directory(corpus))
        GTEST_SKIP() << "the Python email test messages are not installed";
    MIMEMessage message(bytesOf(corpusMessage("msg_10.txt")));
    std::vector<std::string> bodies;
    for (const MIMEPart* part : message.root.allParts()) {
        // Only leaves carry content to compare. Bodies are the decoded bytes with no charset
        // applied, which is why A1 is expected as a single raw byte.
        if (part->children.empty())
            bodies.push_back(text(part->body));
    }
    // Each part keeps the empty line its writer put before the next delimiter.
    EXPECT_EQ(bodies, (std::vector<std::string>{"This is a 7bit encoded message.\n",
                                                "\xA1This is a Quoted Printable encoded message!\n",
                                                "This is a Base64 encoded message.",
                                                "This is a Base64 encoded message.\n",
                                                "This has no Content-Transfer-Encoding: header.\n"}));

    MIMEMessage gif(bytesOf(corpusMessage("msg_07.txt")));
    // Index 1 is the image, after the text part, as the row for msg_07.txt in the test above lists
    // them.
    const MIMEPart& image = gif.root.children[1];
    EXPECT_EQ(text(image.body).substr(0, 6), "GIF87a");
    // The start alone would also match a body that was cut short; the exact size shows that the
    // base64 was decoded to its end.
    EXPECT_EQ(image.body.size(), 3512u);
    EXPECT_FALSE(image.isUndecodable);
}

} // namespace
