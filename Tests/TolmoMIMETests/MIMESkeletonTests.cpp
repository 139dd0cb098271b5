/*
 * Checks that a message can be cut down to a small skeleton while it is still arriving, and that
 * parsing the skeleton answers as parsing the whole would. Bytes go in through append in chunks of
 * any size, and finish hands back what was kept. The tests cover three sides of this: bodies
 * beyond the budget are cut without changing shape, attachments or preview; a message within the
 * budgets comes back byte for byte; and hostile shapes of input can't push the result past the
 * total.
 */
#include "MIMETestSupport.h"
#include "TolmoMIME/MIMEMessage.h"
#include "TolmoMIME/MIMESkeleton.h"

#include <gtest/gtest.h>

using namespace tolmo;
using tolmo::testing::fixture;
using tolmo::testing::text;
using tolmo::testing::withCRLF;

namespace {

// Lines of a base64 body, `count` of them.
std::string base64Lines(int count) {
    std::string lines;
    for (int i = 0; i < count; ++i)
        lines += "JVBERi0xLjcKJeLjz9MKMSAwIG9iago8PC9UeXBlL0NhdGFsb2cvUGFnZXMgMiAwIFI+PgplbmRvYmoK\n";
    return lines;
}

// Words on one line, about `length` bytes of them.
std::string longSentence(std::size_t length) {
    // Whole phrases of 26 bytes are added until the length is reached, so the result may run over
    // a little: 3000 gives 116 phrases, 3016 bytes. It holds no line end.
    std::string words;
    while (words.size() < length)
        words += "and then the plan goes on ";
    return words;
}

Bytes skeletonOf(std::string_view message, MIMESkeleton::Budget budget, std::size_t chunk) {
    // chunk must be above zero, or the loop would never advance. substr shortens the last piece,
    // so 10 bytes in chunks of 7 go in as 7 and 3.
    MIMESkeleton skeleton(budget);
    for (std::size_t at = 0; at < message.size(); at += chunk)
        skeleton.append(bytesOf(message.substr(at, chunk)));
    return skeleton.finish();
}

std::vector<std::string> attachmentNames(const MIMEMessage& message) {
    // An attachment without a name still takes a place in the list, so losing one shows up in the
    // comparison.
    std::vector<std::string> names;
    for (const MIMEPart* part : message.attachments())
        names.push_back(part->filename().value_or("(unnamed)"));
    return names;
}

// Messages whose bodies run past a small budget: the skeleton reads as the message in all that the store asks
// of it, the part tree, the attachments and the preview, however the bytes come.
TEST(MIMESkeleton, ReadsAsTheWholeMessageWhereverItsBodiesAreCut) {
    // The small attachment after the large one is the point here: its delimiter and header come
    // after the stretch that is cut, and have to be kept all the same.
    const std::string bigAttachmentThenAnother =
        "Subject: scans\nContent-Type: multipart/mixed; boundary=\"cut\"\n\n"
        "--cut\nContent-Type: text/plain\n\nThe scans you asked for, and the list.\n"
        "--cut\nContent-Type: application/pdf; name=\"scans.pdf\"\nContent-Transfer-Encoding: base64\n\n" +
        base64Lines(400) +
        "--cut\nContent-Type: text/csv\nContent-Disposition: attachment; filename=\"list.csv\"\n\na,b\n"
        "--cut--\n";
    // A large inline image the HTML names, so no attachment, and a long HTML line before it.
    const std::string relatedImage =
        "Content-Type: multipart/related; boundary=r\n\n--r\nContent-Type: text/html\n\n<p>See the plan "
        "<img src=\"cid:plan\"></p>" +
        longSentence(3000) +
        "\n--r\nContent-Type: image/png\nContent-ID: <plan>\n"
        "Content-Transfer-Encoding: base64\n\n" +
        base64Lines(300) + "--r--\n";
    // A text whose lines look like delimiters or header fields, then a forwarded message with an attachment.
    const std::string forwardWithLookAlikes =
        "Content-Type: multipart/mixed; boundary=\"outer\"\n\n--outer\nContent-Type: text/plain\n\n"
        "Forwarded below.\n-- \nAnn\n-----BEGIN PGP SIGNATURE-----\nVersion: 1\n" +
        std::string(2000, 'x') + "\n\n" + base64Lines(50) +
        "--outer\nContent-Type: message/rfc822\n\nSubject: inner\nContent-Type: multipart/mixed; "
        "boundary=in\n\n"
        "--in\nContent-Type: text/plain\n\ninner text\n--in\nContent-Type: image/jpeg; name=photo.jpg\n"
        "Content-Transfer-Encoding: base64\n\n" +
        base64Lines(200) + "--in--\n--outer--\n";
    // Here the root itself is the attachment, with no delimiter line anywhere to mark the end of
    // its body.
    const std::string singleAttachment = "Content-Type: application/zip; name=all.zip\n"
                                         "Content-Transfer-Encoding: base64\n\n" +
                                         base64Lines(500);
    const std::string oneLongLine = "Content-Type: text/plain\n\n" + longSentence(50000);
    struct Case {
        const char* what;
        std::string raw;
        bool isCut;
    };
    const Case messages[] = {
        {"a big attachment and one after it", bigAttachmentThenAnother, true},
        {"the same with CR LF", withCRLF(bigAttachmentThenAnother), true},
        {"a large image the HTML shows", relatedImage, true},
        {"look-alike lines and a forward", forwardWithLookAlikes, true},
        {"one attachment as the message", singleAttachment, true},
        {"a body of one long line", oneLongLine, true},
        {"a real forward", fixture("forward-rfc822.eml"), false},
        {"a real related message", fixture("related-cid.eml"), false},
    };
    // Only the body budget is meant to bite. The total of 1 MiB is well above the built messages,
    // the longest of which is about 50,000 bytes, and the header limit is the parser's own.
    const MIMESkeleton::Budget small{
        .bodyBytes = 400, .headerBytes = MIMEPart::maxHeaderBytes, .totalBytes = 1 << 20};
    for (const auto& [what, raw, isCut] : messages) {
        const MIMEMessage whole{bytesOf(raw)};
        // Chunks of one byte split each delimiter and each CR LF pair, 7 puts the seams at
        // shifting places within lines, and raw.size() hands over the message in one piece. The
        // outcome must not depend on the seams.
        for (const std::size_t chunk : {std::size_t(1), std::size_t(7), std::size_t(4096), raw.size()}) {
            const Bytes skeleton = skeletonOf(raw, small, chunk);
            const MIMEMessage read{skeleton};
            EXPECT_EQ(read.root.shape(), whole.root.shape()) << what << ", chunks of " << chunk;
            EXPECT_EQ(attachmentNames(read), attachmentNames(whole)) << what << ", chunks of " << chunk;
            EXPECT_EQ(read.hasAttachments(), whole.hasAttachments()) << what << ", chunks of " << chunk;
            EXPECT_EQ(read.preview(), whole.preview()) << what << ", chunks of " << chunk;
            // Without this the equalities above would also hold for a skeleton that dropped
            // nothing. The fixtures are exempt, since they need not be large enough to shrink to a
            // quarter.
            if (isCut) {
                EXPECT_LT(skeleton.size(), raw.size() / 4) << what << ", chunks of " << chunk;
            }
        }
    }
}

TEST(MIMESkeleton, AMessageWithinTheBudgetsIsItsOwnSkeleton) {
    for (const char* name : {"mixed-alternative.eml", "forward-rfc822.eml", "invitation.eml", "latin1.eml"}) {
        const std::string raw = fixture(name);
        MIMESkeleton skeleton;
        // The seam at byte 10 falls inside the message, and substr(10) throws if a fixture is
        // shorter than that.
        skeleton.append(bytesOf(raw.substr(0, 10)));
        skeleton.append(bytesOf(raw.substr(10)));
        // Asked before finish, once all the bytes are in: nothing has been left out so far.
        EXPECT_TRUE(skeleton.isWhole()) << name;
        EXPECT_EQ(text(skeleton.finish()), raw) << name;
    }
    // A last line without a line end has to come out of finish as well, and finish must not add
    // the missing line end.
    MIMESkeleton unterminated;
    unterminated.append(bytesOf("Subject: a\r\n\r\nno line end"));
    EXPECT_EQ(text(unterminated.finish()), "Subject: a\r\n\r\nno line end");
}

// Whatever the shape of the bytes, the skeleton stays within its total: lines that all look like delimiters
// (always kept while there is room), a header block without end, one line without end.
TEST(MIMESkeleton, StaysWithinItsTotalWhateverTheBytes) {
    // The total is 65,536 bytes against inputs of at least 4 MiB, so each input is some 64 times
    // too large. The header and body budgets are small enough that each kind of input runs into a
    // limit early.
    const MIMESkeleton::Budget budget{.bodyBytes = 1000, .headerBytes = 1000, .totalBytes = 64 * 1024};
    std::string delimiters;
    while (delimiters.size() < 4 * 1024 * 1024)
        delimiters += "--x\r\n";
    std::string endlessHeader;
    while (endlessHeader.size() < 4 * 1024 * 1024)
        endlessHeader += "X-Field: value\r\n";
    const std::pair<const char*, std::string> inputs[] = {
        {"delimiter lines", delimiters},
        {"a header without end", endlessHeader},
        {"one line without end", std::string(4 * 1024 * 1024, 'a')},
    };
    for (const auto& [what, raw] : inputs) {
        MIMESkeleton skeleton(budget);
        for (std::size_t at = 0; at < raw.size(); at += 65536)
            skeleton.append(bytesOf(std::string_view(raw).substr(at, 65536)));
        EXPECT_FALSE(skeleton.isWhole()) << what;
        // Allows two bytes beyond the total, the length of one CR LF, so the largest size accepted
        // is 65,538.
        EXPECT_LE(skeleton.finish().size(), budget.totalBytes + 2) << what;
    }
}

} // namespace
