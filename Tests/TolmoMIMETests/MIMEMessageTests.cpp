#include "MIMETestSupport.h"
#include "TolmoMIME/AttachmentRule.h"
#include "TolmoMIME/MIMEMessage.h"

#include <gtest/gtest.h>

using namespace tolmo;
using tolmo::testing::fixture;

namespace {

MIMEMessage message(std::string_view raw) {
    return MIMEMessage(bytesOf(raw));
}

std::string multipart(std::string subtype, std::vector<std::string> parts) {
    std::string out = "Content-Type: multipart/" + subtype + "; boundary=B" + std::to_string(parts.size()) +
                      subtype + "\n\n";
    for (const std::string& part : parts)
        out += "--B" + std::to_string(parts.size()) + subtype + "\n" + part + "\n";
    return out + "--B" + std::to_string(parts.size()) + subtype + "--\n";
}

const std::string plain = "Content-Type: text/plain\n\nplain text";
const std::string html = "Content-Type: text/html\n\n<p>html text</p>";

std::vector<std::string> attachmentTypes(const MIMEMessage& m) {
    std::vector<std::string> out;
    for (const MIMEPart* part : m.attachments())
        out.push_back(part->contentType.value);
    return out;
}

TEST(MIMEMessage, choosesTheBodyToShow) {
    struct Case {
        std::string name;
        std::string raw;
        std::optional<std::string> htmlBody;
        std::optional<std::string> textBody;
    };
    const Case cases[] = {
        {"alternative", multipart("alternative", {plain, html}), "<p>html text</p>", "plain text"},
        {"plain only", plain, std::nullopt, "plain text"},
        {"html attachment", "Content-Type: text/html\nContent-Disposition: attachment\n\n<p>x</p>",
         std::nullopt, std::nullopt},
        {"named html outside related", "Content-Type: text/html; name=page.html\n\n<p>x</p>", std::nullopt,
         std::nullopt},
        {"named html inside related",
         multipart("related",
                   {"Content-Type: text/html; name=page.html\n\n<p>x</p>", "Content-Type: image/png\n\nPNG"}),
         "<p>x</p>", std::nullopt},
        {"related inside alternative",
         multipart("alternative",
                   {plain, multipart("related", {html, "Content-Type: image/png; name=a.png\n\nPNG"})}),
         "<p>html text</p>", "plain text"},
        {"first of two in mixed",
         multipart("mixed", {"Content-Type: text/plain\n\nfirst", "Content-Type: text/plain\n\nsecond"}),
         std::nullopt, "first"},
        {"last alternative first",
         multipart("alternative",
                   {"Content-Type: text/plain\n\nfirst", "Content-Type: text/plain\n\nsecond"}),
         std::nullopt, "second"},
        {"none", "Content-Type: image/png\n\nPNG", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        MIMEMessage m = message(c.raw);
        EXPECT_EQ(m.htmlBody(), c.htmlBody) << c.name;
        EXPECT_EQ(m.textBody(), c.textBody) << c.name;
    }
}

TEST(MIMEMessage, showsPlainTextEscapedInAPreElement) {
    EXPECT_EQ(message(multipart("alternative", {plain, html})).readableHTML(), "<p>html text</p>");
    EXPECT_EQ(
        message("Content-Type: text/plain\n\na < b & c &amp; d > e").readableHTML(),
        "<pre style=\"white-space: pre-wrap; font: inherit;\">a &lt; b &amp; c &amp;amp; d &gt; e</pre>");
    EXPECT_EQ(message("Content-Type: image/png\n\nPNG").readableHTML(), "");
}

TEST(MIMEMessage, previewsTwoHundredCharactersOfCollapsedText) {
    EXPECT_EQ(message(multipart("alternative", {plain, html})).preview(), "plain text");
    EXPECT_EQ(
        message("Content-Type: text/html\n\n<style>p{}</style><p>Hello&nbsp;<b>there</b></p>\n\n").preview(),
        "Hello there");
    EXPECT_EQ(message("Content-Type: image/png\n\nPNG").preview(), "");

    std::string words;
    for (int i = 0; i < 60; ++i)
        words += "word\r\n\t ";
    std::string preview = message("Content-Type: text/plain\n\n  " + words).preview();
    EXPECT_EQ(preview.size(), 200u);
    EXPECT_EQ(preview.substr(0, 15), "word word word ");

    // Two hundred characters of several code points each are cut between characters, never inside one.
    std::string accented;
    for (int i = 0; i < 300; ++i)
        accented += "e\xCC\x81"; // e with a combining acute accent
    std::string cut = message("Content-Type: text/plain; charset=utf-8\n\n" + accented).preview();
    EXPECT_EQ(cut, accented.substr(0, 200 * 3));
    std::string flags;
    for (int i = 0; i < 250; ++i)
        flags += "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA"; // regional indicator pairs
    EXPECT_EQ(message("Content-Type: text/plain; charset=utf-8\n\n" + flags).preview(),
              flags.substr(0, 200 * 8));
}

TEST(MIMEMessage, listsAttachmentsByTheRule) {
    struct Case {
        std::string name;
        std::string raw;
        std::vector<std::string> attachments;
        bool hasAttachments;
    };
    const std::string image = "Content-Type: image/png; name=logo.png\nContent-ID: <logo>\n\nPNG";
    const std::string attachedImage =
        "Content-Type: image/png; name=logo.png\nContent-Disposition: attachment\n\nPNG";
    const std::string forwarded = "Content-Type: message/rfc822\n\nSubject: x\n\nbody";
    const Case cases[] = {
        {"related inline image", multipart("related", {html, image}), {}, false},
        {"related attached image", multipart("related", {html, attachedImage}), {"image/png"}, true},
        {"image outside related", multipart("mixed", {plain, image}), {"image/png"}, true},
        {"forward outside related", multipart("mixed", {plain, forwarded}), {"message/rfc822"}, true},
        {"forward inside related", multipart("related", {html, forwarded}), {}, false},
        {"html attachment",
         "Content-Type: text/html\nContent-Disposition: attachment\n\n<p>x</p>",
         {"text/html"},
         true},
        {"boundary-less attachment",
         "Content-Type: multipart/mixed\nContent-Disposition: attachment\n\n",
         {"multipart/mixed"},
         false},
        {"plain", plain, {}, false},
        {"in tree order",
         multipart("mixed", {multipart("alternative", {plain, html}), attachedImage, forwarded}),
         {"image/png", "message/rfc822"},
         true},
    };
    for (const Case& c : cases) {
        MIMEMessage m = message(c.raw);
        EXPECT_EQ(attachmentTypes(m), c.attachments) << c.name;
        EXPECT_EQ(m.hasAttachments(), c.hasAttachments) << c.name;
    }
}

TEST(MIMEMessage, findsPartsByContentIDExactly) {
    MIMEMessage m = message(fixture("related-cid.eml"));
    const MIMEPart* logo = m.part("logo@example.com");
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->contentType.value, "image/png");
    EXPECT_EQ(m.part("<logo@example.com>"), nullptr);
    EXPECT_EQ(m.part("LOGO@example.com"), nullptr);
    EXPECT_EQ(m.htmlBody(), "<html><body><img src=\"cid:logo@example.com\"> Hello</body></html>");
    EXPECT_FALSE(m.hasAttachments());
    EXPECT_EQ(m.preview(), "Hello");
}

TEST(MIMEMessage, readsARealMixedMessage) {
    MIMEMessage m = message(fixture("mixed-alternative.eml"));
    EXPECT_EQ(m.root.headers.decoded("Subject"), "Réunion du lundi");
    EXPECT_EQ(m.textBody(), "Bonjour à tous,\nla réunion est reportée.");
    EXPECT_EQ(m.preview(), "Bonjour à tous, la réunion est reportée.");
    ASSERT_EQ(m.attachments().size(), 1u);
    EXPECT_EQ(m.attachments()[0]->filename(), "Ordre du jour été.pdf");
    EXPECT_TRUE(m.hasAttachments());
}

TEST(AttachmentRule, judgesLeavesAndShapes) {
    using Leaf = PartShape::Leaf;
    EXPECT_TRUE(AttachmentRule::counts(Leaf("TEXT", "HTML", "Attachment", false), true));
    EXPECT_FALSE(AttachmentRule::counts(Leaf("image", "png", "inline", true), true));
    EXPECT_TRUE(AttachmentRule::counts(Leaf("image", "png", "inline", true), false));
    EXPECT_TRUE(AttachmentRule::counts(Leaf("message", "rfc822", std::nullopt, false), false));
    EXPECT_FALSE(AttachmentRule::counts(Leaf("text", "plain", std::nullopt, false), false));
    EXPECT_EQ(Leaf("TEXT", "Plain", "INLINE", false), Leaf("text", "plain", "inline", false));

    PartShape related = PartShape::multipart(
        "RELATED",
        {PartShape::leaf(Leaf("text", "html", std::nullopt, false)),
         PartShape::multipart("mixed", {PartShape::leaf(Leaf("image", "png", std::nullopt, true))})});
    EXPECT_FALSE(AttachmentRule::hasAttachments(related));
    EXPECT_TRUE(AttachmentRule::hasAttachments(
        PartShape::multipart("mixed", {related, PartShape::leaf(Leaf("a", "b", "attachment", false))})));

    // A server's outline may nest deeper than a parsed message.
    PartShape deep = PartShape::leaf(Leaf("application", "pdf", "attachment", true));
    for (int i = 0; i < 1000; ++i) {
        std::vector<PartShape> parts;
        parts.push_back(std::move(deep));
        deep = PartShape::multipart("mixed", std::move(parts));
    }
    EXPECT_TRUE(AttachmentRule::hasAttachments(deep));
}

TEST(MIMEMessage, shapeFollowsTheTree) {
    MIMEMessage m = message(multipart(
        "mixed", {plain, "Content-Type: image/png\nContent-Disposition: INLINE; filename=a.png\n\nPNG"}));
    PartShape expected =
        PartShape::multipart("mixed", {PartShape::leaf(PartShape::Leaf("text", "plain", std::nullopt, false)),
                                       PartShape::leaf(PartShape::Leaf("image", "png", "inline", true))});
    EXPECT_EQ(m.root.shape(), expected);
    EXPECT_EQ(message("Content-Type: multipart/mixed\n\n").root.shape(), PartShape::multipart("mixed", {}));
}

} // namespace
