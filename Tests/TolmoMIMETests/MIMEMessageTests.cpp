/*
 * Checks what a reader gets from a parsed message: the body to show, the preview, the attachments,
 * parts found by Content-ID and the outline of the tree. Most tests write a raw message as text,
 * nest parts with multipart(), parse the result with message() and compare the answers of several
 * methods, which have to agree: a part listed as an attachment is not the body, and the preview
 * follows the body that is shown. AttachmentRule is also tested directly on hand-built PartShape
 * trees, without parsing, since it needs only the outline. Two tests read whole messages from
 * fixtures.
 */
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

// Wraps ready-made parts, headers included, in a multipart message that can itself be passed as a
// part. The boundary is made of the part count and the subtype, "B2related" for two related parts,
// so that nested levels differ. Nesting the same subtype with the same count would give both
// levels one boundary, and the inner delimiters would then cut the outer message.
std::string multipart(std::string subtype, std::vector<std::string> parts) {
    std::string out = "Content-Type: multipart/" + subtype + "; boundary=B" + std::to_string(parts.size()) +
                      subtype + "\n\n";
    for (const std::string& part : parts)
        out += "--B" + std::to_string(parts.size()) + subtype + "\n" + part + "\n";
    // The line break before a delimiter belongs to the delimiter, so the body of a part ends
    // without one: "plain text", not "plain text\n".
    return out + "--B" + std::to_string(parts.size()) + subtype + "--\n";
}

// These parts carry no name and no disposition, so nothing marks them as attachments and they can
// serve as the body.
const std::string plain = "Content-Type: text/plain\n\nplain text";
const std::string html = "Content-Type: text/html\n\n<p>html text</p>";
// The name makes this image an attachment outside related. Inside related, the Content-ID lets the
// root refer to it, and then it stays inline.
const std::string image = "Content-Type: image/png; name=logo.png\nContent-ID: <logo>\n\nPNG";
// Names the image above by its Content-ID. With the html part as root instead, the image would
// count as never named and be listed.
const std::string htmlShowingImage = "Content-Type: text/html\n\n<p><img src=\"cid:logo\"></p>";

// Copies the types into strings, in the order attachments() gives them, so the result stays valid
// when the message passed in is a temporary.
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
        // No value means there is no body of this kind, which is not the same as an empty one.
        std::optional<std::string> htmlBody;
        std::optional<std::string> textBody;
    };
    // Mixed shows its first fitting part, alternative its last, since the best version comes last
    // there. A name on an HTML part makes it an attachment outside related, but as the root of
    // related it is still the body. HTML and text are looked for separately, so an alternative
    // yields both.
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
    // The "&amp;" in the input is plain text the writer typed, so its ampersand is escaped again
    // to "&amp;amp;" and the pane shows the same characters.
    EXPECT_EQ(
        message("Content-Type: text/plain\n\na < b & c &amp; d > e").readableHTML(),
        "<pre style=\"white-space: pre-wrap; font: inherit;\">a &lt; b &amp; c &amp;amp; d &gt; e</pre>");
    // With neither kind of body the result is an empty string, without even an empty pre element.
    EXPECT_EQ(message("Content-Type: image/png\n\nPNG").readableHTML(), "");
}

// The preview is the body the reading pane shows: the HTML when there is one, else the text.
TEST(MIMEMessage, previewsTheBodyThatIsShown) {
    // In a mixed message after an HTML part, this is the only plain text, so a preview that took
    // the text body first would show the footer.
    const std::string footer = "Content-Type: text/plain\n\nTo unsubscribe, write to list@example.org";
    // Holds blanks only, so it counts as empty wherever it stands among the alternatives.
    const std::string emptyText = "Content-Type: text/plain\n\n \n";
    // Text is taken from the HTML with entities decoded, while style rules and conditional
    // comments are left out.
    const std::pair<std::string, std::string> cases[] = {
        {multipart("alternative", {plain, html}), "html text"},
        {multipart("mixed", {html, footer}), "html text"},
        {multipart("mixed", {plain, footer}), "plain text"},
        {multipart("alternative", {emptyText, html}), "html text"},
        {multipart("alternative", {html, emptyText}),
         "html text"}, // the last alternative isn't readable HTML
        {"Content-Type: text/html\n\n<style>p{}</style><p>Hello&nbsp;<b>there</b></p>\n\n", "Hello there"},
        {"Content-Type: text/html\n\n<!--[if mso]>Outlook<![endif]--><p>caf&eacute; &#x2014; ok</p>",
         "café — ok"},
        {"Content-Type: image/png\n\nPNG", ""},
    };
    for (const auto& [raw, preview] : cases)
        EXPECT_EQ(message(raw).preview(), preview) << raw;
}

TEST(MIMEMessage, previewsTwoHundredCharactersOfCollapsedText) {
    std::string words;
    // Each run of CR, LF, tab and space collapses to one space, so sixty words give about 300
    // characters, well over the limit. The two blanks at the start are dropped.
    for (int i = 0; i < 60; ++i)
        words += "word\r\n\t ";
    std::string preview = message("Content-Type: text/plain\n\n  " + words).preview();
    // Five characters to a word put the cut right after the space that follows the fortieth word,
    // so the size is 200 only if that space is kept after cutting.
    EXPECT_EQ(preview.size(), 200u);
    EXPECT_EQ(preview.substr(0, 15), "word word word ");

    // Two hundred characters of several code points each are cut between characters, never inside one.
    std::string accented;
    for (int i = 0; i < 300; ++i)
        accented += "e\xCC\x81"; // e with a combining acute accent
    std::string cut = message("Content-Type: text/plain; charset=utf-8\n\n" + accented).preview();
    // The letter takes one byte and the accent two, so 200 characters are 600 bytes; a limit
    // counted in bytes or code points would stop earlier.
    EXPECT_EQ(cut, accented.substr(0, 200 * 3));
    // A combining mark right after the two hundredth letter belongs to it.
    std::string letters(200, 'a');
    EXPECT_EQ(message("Content-Type: text/plain; charset=utf-8\n\n" + letters + "\xCC\x81 b").preview(),
              letters + "\xCC\x81");
    // A 201st letter is a character of its own and is cut off, unlike the combining mark above.
    EXPECT_EQ(message("Content-Type: text/plain\n\n" + letters + "a").preview(), letters);
    std::string flags;
    // Two indicators of four bytes each make one flag, so 200 flags are 1600 bytes. With no
    // separator between the flags, the pairs can only be told apart by counting from the start.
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
        // Stated apart from the list because hasAttachments() is a separate call that has to give
        // the same answer.
        bool hasAttachments;
    };
    // An explicit attachment disposition counts wherever the part stands, inside related too.
    const std::string attachedImage =
        "Content-Type: image/png; name=logo.png\nContent-Disposition: attachment\n\nPNG";
    // Has no name and no disposition: outside related the type alone makes it an attachment,
    // inside it doesn't.
    const std::string forwarded = "Content-Type: message/rfc822\n\nSubject: x\n\nbody";
    // A multipart without a boundary can't be cut into parts, so it reads as one text/plain leaf
    // that keeps its disposition and is listed as such. The root of related is the body even with
    // a name, and when the root is an alternative, the same holds for the parts inside it.
    const Case cases[] = {
        {"related inline image", multipart("related", {htmlShowingImage, image}), {}, false},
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
         {"text/plain"},
         true},
        // Inside related, a named part without a Content-ID is an attachment: nothing can show it.
        {"related unreferenced file",
         multipart("related", {html, "Content-Type: application/pdf; name=a.pdf\n\nPDF"}),
         {"application/pdf"},
         true},
        {"related unreferenced image",
         multipart("related",
                   {html, "Content-Type: image/png\nContent-Disposition: inline; filename=b.png\n\nPNG"}),
         {"image/png"},
         true},
        {"related unnamed part", multipart("related", {html, "Content-Type: image/png\n\nPNG"}), {}, false},
        {"related named root",
         multipart("related", {"Content-Type: text/html; name=index.html\n\n<img src=cid:logo>", image}),
         {},
         false},
        {"related root alternative",
         multipart("related", {multipart("alternative", {"Content-Type: text/plain; name=a.txt\n\nx",
                                                         "Content-Type: text/html; name=a.html\n\n"
                                                         "<img src='CID:logo'>"}),
                               image}),
         {},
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

// In multipart/related, a part the root never names by its Content-ID can't be shown where it stands: it
// is listed as an attachment. One the root names stays inline.
TEST(MIMEMessage, listsRelatedPartsTheRootNeverNames) {
    struct Case {
        std::string name;
        std::string root;
        std::vector<std::string> attachments;
    };
    // It has a name and a Content-ID but no disposition, so whether the root names it is all that
    // decides.
    const std::string pdf = "Content-Type: application/pdf; name=a.pdf\nContent-ID: <a@x>\n\nPDF";
    const Case cases[] = {
        {"never named", "Content-Type: text/html\n\n<p>see attached</p>", {"application/pdf"}},
        {"named", "Content-Type: text/html\n\n<a href=\"cid:a@x\">a</a>", {}},
        {"named in CSS", "Content-Type: text/html\n\n<p style='background:url(cid:a@x)'>", {}},
        {"named percent-encoded", "Content-Type: text/html\n\n<img src=\"cid:a%40x\">", {}},
        {"scheme in capitals", "Content-Type: text/html\n\n<img src=CID:a@x>", {}},
        {"another id", "Content-Type: text/html\n\n<img src=\"cid:a@x.org\">", {"application/pdf"}},
        {"plain root", "Content-Type: text/plain\n\ncid:a@x", {"application/pdf"}},
        {"alternative root",
         multipart("alternative",
                   {"Content-Type: text/plain\n\nx", "Content-Type: text/html\n\n<img src=\"cid:a@x\">"}),
         {}},
    };
    for (const Case& c : cases) {
        MIMEMessage m = message(multipart("related", {c.root, pdf}));
        EXPECT_EQ(attachmentTypes(m), c.attachments) << c.name;
        EXPECT_EQ(m.hasAttachments(), !c.attachments.empty()) << c.name;
    }
    // Unnamed, it is nothing to list; with no Content-ID it was an attachment already.
    EXPECT_EQ(attachmentTypes(
                  message(multipart("related", {html, "Content-Type: image/png\nContent-ID: <i>\n\nPNG"}))),
              std::vector<std::string>{});
    // An unreferenced named HTML part is listed, and so is not the body.
    MIMEMessage page =
        message(multipart("related", {"Content-Type: text/plain\n\nroot",
                                      "Content-Type: text/html; name=p.html\nContent-ID: <p>\n\n<p>x</p>"}));
    EXPECT_EQ(page.htmlBody(), std::nullopt);
    EXPECT_EQ(attachmentTypes(page), std::vector<std::string>{"text/html"});
}

// An empty leaf (two delimiter lines in a row, a part of blanks) is never the body: the next one is.
TEST(MIMEMessage, neverShowsAnEmptyPart) {
    struct Case {
        std::string name;
        std::string raw;
        std::optional<std::string> textBody;
        std::string preview;
    };
    // Written out by hand because multipart() ends the delimiter and the part with a line break
    // each, so even an empty part would leave a blank line between two delimiters.
    const std::string b = "Content-Type: multipart/mixed; boundary=b\n\n";
    // A blank line right after a delimiter means a part without headers, which reads as
    // text/plain. In the last row the rule that the last alternative wins gives way, because that
    // one is empty and "plain" is the best that is left.
    const Case cases[] = {
        {"two delimiters", b + "--b\n--b\nContent-Type: text/plain\n\nthe text\n--b--", "the text",
         "the text"},
        {"no header either", b + "--b\n--b\n\nthe text\n--b--", "the text", "the text"},
        {"blanks only", b + "--b\n\n \r\n\t\n--b\n\nthe text\n--b--", "the text", "the text"},
        {"only empty parts", b + "--b\n--b\n\n--b--", std::nullopt, ""},
        {"empty alternative",
         "Content-Type: multipart/alternative; boundary=b\n\n--b\n\nplain\n--b\nContent-Type: "
         "text/plain\n\n\n--b--",
         "plain", "plain"},
    };
    for (const Case& c : cases) {
        MIMEMessage m = message(c.raw);
        EXPECT_EQ(m.textBody(), c.textBody) << c.name;
        EXPECT_EQ(m.preview(), c.preview) << c.name;
    }
    // An empty HTML part gives way to the text beside it in the pane too.
    MIMEMessage html = message("Content-Type: multipart/alternative; boundary=b\n\n--b\n\nplain\n--b\n"
                               "Content-Type: text/html\n\n\n--b--");
    // The empty part gives no value, not an empty string; that is what lets readableHTML fall back
    // to the text.
    EXPECT_EQ(html.htmlBody(), std::nullopt);
    EXPECT_EQ(html.readableHTML(), "<pre style=\"white-space: pre-wrap; font: inherit;\">plain</pre>");
}

TEST(MIMEMessage, findsPartsByContentIDExactly) {
    MIMEMessage m = message(fixture("related-cid.eml"));
    const MIMEPart* logo = m.part("logo@example.com");
    // part() returns null when no part has the ID, so the test has to stop before the pointer is
    // used.
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->contentType.value, "image/png");
    // IDs are compared without their angle brackets and with regard to case.
    EXPECT_EQ(m.part("<logo@example.com>"), nullptr);
    EXPECT_EQ(m.part("LOGO@example.com"), nullptr);
    EXPECT_EQ(m.htmlBody(), "<html><body><img src=\"cid:logo@example.com\"> Hello</body></html>");
    EXPECT_FALSE(m.hasAttachments());
    EXPECT_EQ(m.preview(), "Hello");
}

TEST(MIMEMessage, readsARealMixedMessage) {
    MIMEMessage m = message(fixture("mixed-alternative.eml"));
    EXPECT_EQ(m.root.headers.decoded("Subject"), "Réunion du lundi");
    // The text body keeps its line break, which the preview turns into a space.
    EXPECT_EQ(m.textBody(), "Bonjour à tous,\nla réunion est reportée.");
    EXPECT_EQ(m.preview(), "Bonjour à tous, la réunion est reportée.");
    // Stops the test when the count is wrong, because the next line indexes the first element.
    ASSERT_EQ(m.attachments().size(), 1u);
    EXPECT_EQ(m.attachments()[0]->filename(), "Ordre du jour été.pdf");
    EXPECT_TRUE(m.hasAttachments());
}

TEST(AttachmentRule, judgesLeavesAndShapes) {
    using Leaf = PartShape::Leaf;
    using AttachmentRule::Placement;
    // Names for the two flags of Leaf, so the rows can be read; rows that leave out the second
    // describe a part without a Content-ID.
    const bool named = true, withID = true;
    // The rule sees only the leaf and its place. It knows that a Content-ID exists but not whether
    // the root refers to it, so a named part with an ID inside related doesn't count here.
    const std::tuple<Leaf, Placement, bool> cases[] = {
        {Leaf("TEXT", "HTML", "Attachment", false), Placement::insideRelated, true},
        {Leaf("text", "html", "attachment", false), Placement::relatedRoot, true},
        {Leaf("image", "png", "inline", named, withID), Placement::insideRelated, false},
        {Leaf("image", "png", "inline", named), Placement::insideRelated, true}, // nothing can refer to it
        {Leaf("image", "png", std::nullopt, !named), Placement::insideRelated, false},
        {Leaf("text", "html", std::nullopt, named), Placement::relatedRoot, false}, // the body, by its place
        {Leaf("message", "rfc822", std::nullopt, false), Placement::insideRelated, false},
        {Leaf("image", "png", "inline", named, withID), Placement::outside, true},
        {Leaf("message", "rfc822", std::nullopt, false), Placement::outside, true},
        {Leaf("text", "plain", std::nullopt, false), Placement::outside, false},
    };
    for (const auto& [leaf, placement, counts] : cases) {
        EXPECT_EQ(AttachmentRule::counts(leaf, placement), counts)
            << leaf.type << "/" << leaf.subtype << " named " << leaf.isNamed << " at " << int(placement);
    }
    // Type, subtype and disposition are equal without regard to case, so outlines from different
    // sources can be compared.
    EXPECT_EQ(Leaf("TEXT", "Plain", "INLINE", false), Leaf("text", "plain", "inline", false));

    // The image sits in a mixed part within related and still counts as inside related: the
    // placement passes down through nested multiparts. The named HTML is the root and so the body.
    PartShape related = PartShape::multipart(
        "RELATED", {PartShape::leaf(Leaf("text", "html", std::nullopt, named)),
                    PartShape::multipart(
                        "mixed", {PartShape::leaf(Leaf("image", "png", std::nullopt, named, withID))})});
    EXPECT_FALSE(AttachmentRule::hasAttachments(related));
    EXPECT_TRUE(AttachmentRule::hasAttachments(
        PartShape::multipart("mixed", {related, PartShape::leaf(Leaf("a", "b", "attachment", false))})));
    EXPECT_TRUE(AttachmentRule::hasAttachments(
        PartShape::multipart("related", {PartShape::leaf(Leaf("text", "html", std::nullopt, false)),
                                         PartShape::leaf(Leaf("application", "pdf", std::nullopt, named))})));

    // A server's outline may nest deeper than a parsed message.
    PartShape deep = PartShape::leaf(Leaf("application", "pdf", "attachment", true));
    for (int i = 0; i < 1000; ++i) {
        // Built with push_back and moves because an initializer list would copy its elements, and
        // so the whole tree so far, at every one of the thousand levels.
        std::vector<PartShape> parts;
        parts.push_back(std::move(deep));
        deep = PartShape::multipart("mixed", std::move(parts));
    }
    // The only attachment is the innermost leaf, so the answer is right only if the search gets
    // through all the levels.
    EXPECT_TRUE(AttachmentRule::hasAttachments(deep));
}

TEST(MIMEMessage, shapeFollowsTheTree) {
    MIMEMessage m = message(multipart(
        "mixed", {plain, "Content-Type: image/png\nContent-Disposition: INLINE; filename=a.png\n\nPNG"}));
    // The disposition "INLINE" comes out in lower case, and a filename given there alone is enough
    // to mark the leaf as named.
    PartShape expected =
        PartShape::multipart("mixed", {PartShape::leaf(PartShape::Leaf("text", "plain", std::nullopt, false)),
                                       PartShape::leaf(PartShape::Leaf("image", "png", "inline", true))});
    EXPECT_EQ(m.root.shape(), expected);
    // The outline follows the parsed tree, not the declared type: without a boundary there are no
    // children, only a text/plain leaf.
    EXPECT_EQ(message("Content-Type: multipart/mixed\n\n").root.shape(),
              PartShape::leaf(PartShape::Leaf("text", "plain", std::nullopt, false)));
    // The last flag comes from the Content-ID header, and the one before it from the name in
    // Content-Type.
    EXPECT_EQ(message(multipart("related", {html, image})).root.shape(),
              PartShape::multipart(
                  "related", {PartShape::leaf(PartShape::Leaf("text", "html", std::nullopt, false)),
                              PartShape::leaf(PartShape::Leaf("image", "png", std::nullopt, true, true))}));
}

} // namespace
