/*
 * Feeds raw mail messages to MessageContent::read and checks what comes out: the page's HTML, the
 * remote-content flag, the inline parts keyed by Content-ID, the attachment names and the calendar
 * invitation. The messages come from sample files or are put together by small string helpers, so
 * header spelling and line ends stay visible in the test. Two tests walk a table of cases and mark
 * failures with the case name; the others read one or two messages and look at single fields. No
 * state passes from one test to another.
 */
#include "TolmoMail/Viewer/MessageContent.h"
#include "TolmoTestSupport/FileContents.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace tolmo;
using tolmo::testing::contents;

namespace {

// The MIME reader's own sample messages.
std::string sample(const std::string& name) {
    // The build must define TOLMO_SOURCE_DIR, the root under which the samples are looked up.
    return contents(std::filesystem::path(TOLMO_SOURCE_DIR) / "Tests/TolmoMIMETests/Data" / name);
}

MessageContent read(const std::string& raw) {
    return MessageContent::read(bytesOf(raw));
}

// Copies byte for byte, with no decoding, so a comparison also holds for binary data such as an
// image.
std::string text(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// A message of one HTML body.
std::string htmlMessage(const std::string& html) {
    // No transfer encoding is declared, so the HTML reaches the reader exactly as the test spells
    // it. The doubled CRLF ends the headers.
    return "From: a@x.org\r\nSubject: s\r\nContent-Type: text/html; charset=utf-8\r\n\r\n" + html + "\r\n";
}

// A multipart/mixed message of the given parts, each a header block, a blank line and a body.
std::string mixed(const std::vector<std::string>& parts, const std::string& type = "multipart/mixed") {
    // The boundary is fixed, so no part may hold a line that starts with "--b". A part that is
    // itself multipart needs another boundary, as the calendar test does with "c".
    std::string raw = "From: a@x.org\r\nSubject: s\r\nContent-Type: " + type + "; boundary=b\r\n\r\n";
    // The CRLF added after a part belongs to the delimiter that follows, not to the body: a part
    // ending in "second" is read back as "second", without a line end.
    for (const auto& part : parts)
        raw += "--b\r\n" + part + "\r\n";
    // The two dashes after the boundary close the multipart. Without them the last part would have
    // no proper end.
    return raw + "--b--\r\n";
}

// Each case states the whole outcome of one message shape, so a part that turns up in the wrong
// list fails as surely as one that is missing.
TEST(MessageContentTest, RealShapesGiveTheirPageInlinePartsAttachmentsAndInvitation) {
    struct Case {
        const char* name;
        std::string raw;
        std::vector<std::string> inPage;
        std::map<std::string, std::string> inlineTypes; // Content-ID to type
        std::vector<std::string> attachmentNames;
        std::optional<std::string> invitationUID;
    };
    // In the text-only case "a < b & c > d" becomes "a &lt; b &amp; c &gt; d" inside a pre
    // element, and its CRLF becomes a single LF. In the last case the part without a filename is
    // listed as "Attachment", while filename="" stays an empty name: only an absent name is
    // replaced.
    const Case cases[] = {
        {"HTML with a cid image",
         sample("related-cid.eml"),
         {"src=\"cid:logo@example.com\"", "Hello"},
         {{"logo@example.com", "image/png"}},
         {},
         std::nullopt},
        {"HTML with a plain alternative and a named attachment",
         sample("mixed-alternative.eml"),
         {"<p>Bonjour à tous,</p>"},
         {},
         {"Ordre du jour été.pdf"},
         std::nullopt},
        {"text only, its markup escaped",
         "From: a@x.org\r\nSubject: s\r\n\r\nIf a < b & c > d\r\n",
         {"<pre style=\"white-space: pre-wrap; font: inherit\">If a &lt; b &amp; c &gt; d\n</pre>"},
         {},
         {},
         std::nullopt},
        {"a calendar invitation",
         sample("invitation.eml"),
         {"You are invited."},
         {},
         {},
         "abc-123@example.com"},
        {"a forwarded message, which names itself nothing",
         sample("forward-rfc822.eml"),
         {"See below."},
         {},
         {"Attachment"},
         std::nullopt},
        {"attachments without names, and one with an empty name",
         mixed(
             {"Content-Type: text/plain\r\n\r\nSee the files.",
              "Content-Type: application/octet-stream\r\nContent-Disposition: attachment\r\n\r\nxyz",
              "Content-Type: application/pdf\r\nContent-Disposition: attachment; filename=\"\"\r\n\r\n%PDF"}),
         {"See the files."},
         {},
         {"Attachment", ""},
         std::nullopt},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        const MessageContent content = read(each.raw);
        // The page is searched for pieces rather than compared whole, so markup around them may
        // change without failing the case.
        for (const auto& piece : each.inPage)
            EXPECT_NE(content.html.find(piece), std::string::npos) << piece << " in " << content.html;
        EXPECT_FALSE(content.hasRemoteContent);
        // Only the types are compared here, but as a whole map, so an unexpected extra inline part
        // fails too.
        std::map<std::string, std::string> types;
        for (const auto& [id, part] : content.inlineParts)
            types[id] = part.mimeType;
        EXPECT_EQ(types, each.inlineTypes);
        // The comparison includes the order: names are expected in the order of their parts in the
        // message.
        EXPECT_EQ(content.attachmentNames, each.attachmentNames);
        // The invitation is reduced to its UID, so that "no invitation" on both sides compares as
        // equal.
        EXPECT_EQ(content.invitation ? std::optional(content.invitation->uid) : std::nullopt,
                  each.invitationUID);
    }
}

TEST(MessageContentTest, TheInvitationAndTheInlineImageCarryWhatTheMessageSays) {
    const MessageContent invited = read(sample("invitation.eml"));
    // This has to be an ASSERT: going on with an empty optional would make the dereferences below
    // undefined.
    ASSERT_TRUE(invited.invitation);
    EXPECT_EQ(invited.invitation->method, "REQUEST");
    EXPECT_EQ(invited.invitation->summary, "Planning, Q1 Room 4");
    EXPECT_TRUE(invited.invitation->start);

    const MessageContent related = read(sample("related-cid.eml"));
    ASSERT_TRUE(related.inlineParts.contains("logo@example.com"));
    // The expected bytes are the eight of the PNG signature. The \x89 escape ends before "P",
    // which is no hex digit, and the explicit length keeps the comparison to exactly these bytes.
    EXPECT_EQ(text(related.inlineParts.at("logo@example.com").data), std::string("\x89PNG\r\n\x1a\n", 8))
        << "the body transfer-decoded";
}

TEST(MessageContentTest, RemoteContentIsFlaggedExactlyWhenThePageWouldLoadSomething) {
    // When dropped is set, the case also demands that this text is gone from the page. That tells
    // a correct "not remote" from a remote address that was kept but overlooked.
    struct Case {
        const char* name;
        std::string html;
        bool remote;
        const char* dropped = nullptr; // what the page no longer holds
    };
    // The two hidden addresses show that references are decoded before the check: &#x74; is "t",
    // so h&#x74;tps reads as https, and the CSS escape \74 is also "t", ended by the "p" that is
    // no hex digit. The backslash is doubled only for the C++ literal.
    const Case cases[] = {
        {"an image over https", "<img src=\"https://e.x/a.png\">", true},
        {"an image spelled in capitals, blanks and single quotes", "<IMG SRC = 'HTTPS://e.x/a.png'>", true},
        {"a table cell's background", "<table><tr><td background=https://e.x/b.png>x</td></tr></table>",
         true},
        {"a style's url()", "<div style=\"background: url( 'https://e.x/a.png')\">x</div>", true},
        {"a style sheet's url()", "<style>p { background: url(https://e.x/a.png) }</style><p>x</p>", true},
        {"an address hidden by a character reference", "<img src=\"h&#x74;tps://e.x/a.png\">", true},
        {"an address hidden by a CSS escape", "<p style=\"background: url(ht\\74ps://e.x/a.png)\">x</p>",
         true},
        {"a plain-text message naming an image", "", true},
        // What the sanitiser drops loads nothing, so the pane has nothing to block.
        {"a srcset", "<img srcset=\"https://e.x/a.png 1x\">", false, "srcset"},
        {"an @import", "<style>@import \"https://e.x/a.css\";</style><p>x</p>", false, "@import"},
        {"a link style sheet", "<link rel=stylesheet href=\"https://e.x/a.css\"><p>x</p>", false, "<link"},
        {"a video poster", "<video poster=\"https://e.x/p.png\"></video>", false, "poster"},
        {"an object's data", "<object data=\"https://e.x/o.swf\"></object>", false, "<object"},
        {"an SVG image", "<svg><image href=\"https://e.x/s.png\"/></svg>", false, "<image"},
        {"a link is the user's to follow", "<a href=\"https://e.x/\">a link</a>", false},
        {"an inline part", "<img src=\"cid:logo@x\">", false},
        {"a srcset whose first candidate is local", "<img srcset=\"a.png 1x, https://e.x/b.png 2x\">", false},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        // An empty html field selects a plain-text message whose body is the image tag itself. The
        // other cases are wrapped as an HTML body.
        const std::string raw = each.html.empty()
                                    ? "From: a@x.org\r\nSubject: s\r\n\r\n<img src=\"https://e.x/a.png\">\r\n"
                                    : htmlMessage(each.html);
        const MessageContent content = read(raw);
        EXPECT_EQ(content.hasRemoteContent, each.remote) << content.html;
        if (each.dropped)
            EXPECT_EQ(content.html.find(each.dropped), std::string::npos)
                << "kept but not flagged: " << content.html;
    }
}

TEST(MessageContentTest, InlinePartsAreImagesByContentIDTheLaterOfTwoKept) {
    // "< a B >" and "<a B>" give the same key "a B": blanks just inside the brackets go, while the
    // inner blank and the capital stay. The HTML and octet-stream parts have Content-IDs as well,
    // yet must not appear among the inline parts.
    const MessageContent content = read(mixed(
        {
            "Content-Type: text/html\r\n\r\n<img src=\"cid:a B\">",
            "Content-Type: image/gif\r\nContent-ID: < a B >\r\n\r\nfirst",
            "Content-Type: IMAGE/GIF\r\nContent-ID: <a B>\r\n\r\nsecond",
            "Content-Type: text/html\r\nContent-ID: <page@x>\r\n\r\n<script>alert(1)</script>",
            "Content-Type: application/octet-stream\r\nContent-ID: <blob@x>\r\n\r\nbytes",
        },
        "multipart/related"));
    ASSERT_EQ(content.inlineParts.size(), 1u) << "a part that is not an image is never served";
    const auto& part = content.inlineParts.at("a B");
    EXPECT_EQ(text(part.data), "second");
    // The part declares IMAGE/GIF; the type is stored in lower case.
    EXPECT_EQ(part.mimeType, "image/gif");
}

TEST(MessageContentTest, TheFirstCalendarPartThatReadsGivesTheInvitation) {
    const std::string event = "BEGIN:VCALENDAR\r\nMETHOD:REQUEST\r\nBEGIN:VEVENT\r\nUID:second@x\r\n"
                              "SUMMARY:Review\r\nEND:VEVENT\r\nEND:VCALENDAR";
    // The first calendar part has an event without a UID, so it does not read, and the search must
    // go on instead of ending with no invitation. Both later parts carry the same event, so the
    // test holds whichever of them supplies it.
    const MessageContent content = read(mixed({
        "Content-Type: text/plain\r\n\r\nInvited.",
        "Content-Type: TEXT/CALENDAR\r\n\r\nBEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nSUMMARY:No "
        "UID\r\nEND:VEVENT\r\n"
        "END:VCALENDAR",
        "Content-Type: application/ics; boundary=c\r\n\r\n--c\r\nContent-Type: text/plain\r\n\r\n" + event +
            "\r\n--c--",
        "Content-Type: Application/ICS\r\n\r\n" + event,
    }));
    ASSERT_TRUE(content.invitation);
    EXPECT_EQ(content.invitation->uid, "second@x");
    EXPECT_EQ(content.invitation->summary, "Review");
}

TEST(MessageContentTest, AMessageWithoutAReadableBodyKeepsItsParts) {
    // The only part is an image, so there is no text to make a page from. Its Content-ID and its
    // attachment disposition each count on their own, which puts it in both lists.
    const MessageContent content = read(mixed({
        "Content-Type: image/png\r\nContent-ID: <p@x>\r\nContent-Disposition: attachment; "
        "filename=p.png\r\n\r\n"
        "png",
    }));
    // Without a body the page is an empty string, not an empty pre element or a placeholder.
    EXPECT_EQ(content.html, "");
    EXPECT_FALSE(content.hasRemoteContent);
    EXPECT_EQ(content.attachmentNames, std::vector<std::string>{"p.png"});
    EXPECT_TRUE(content.inlineParts.contains("p@x")) << "an attachment that is also an inline part";
}

} // namespace
