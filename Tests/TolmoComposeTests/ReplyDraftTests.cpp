/*
 * Checks what a ReplyDraft takes from a parsed message for each kind of answer: recipients,
 * subject, threading headers, quoted HTML and attachments. Most tests run a table of cases through
 * the constructor, which gets the kind, the source and the user's own address, and then compare
 * the draft's fields. Sources are written as raw mail text and go through the real MIME parser, so
 * header decoding and unfolding are covered too. The attribution contains a formatted date, so the
 * fixture pins ICU's process-wide locale and time zone and puts them back after each test.
 */
#include "TolmoCompose/ReplyDraft.h"
#include "TolmoMIME/Bytes.h"

#include <gtest/gtest.h>
#include <memory>
#include <unicode/locid.h>
#include <unicode/timezone.h>

namespace tolmo {
namespace {

using Kind = ReplyDraft::Kind;

MIMEMessage parsed(const std::string& raw) {
    return MIMEMessage(bytesOf(raw));
}

// A message with the given header lines and an HTML body.
MIMEMessage message(const std::string& header, const std::string& html = "<p>Hello</p>") {
    // The Content-Type line is added straight after the given header, so that text must be empty
    // or end in a line break. The blank line then ends the headers.
    return parsed(header + "Content-Type: text/html; charset=utf-8\r\n\r\n" + html);
}

std::vector<std::string> shown(const std::vector<MailAddress>& addresses) {
    std::vector<std::string> texts;
    for (const auto& address : addresses)
        texts.push_back(address.shown());
    return texts;
}

// The attribution's date in a known form, whatever the machine's locale and zone.
class FixedLocale : public ::testing::Test {
protected:
    void SetUp() override {
        // createDefault returns a copy that the caller owns, which the unique_ptr keeps until
        // TearDown.
        savedZone_.reset(icu::TimeZone::createDefault());
        savedLocale_ = icu::Locale::getDefault();
        // adoptDefault takes ownership of the zone it is given, so the new UTC zone is not deleted
        // here.
        icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone("UTC"));
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale("en_US"), status);
    }
    void TearDown() override {
        // The saved zone is released, not just passed, because ICU owns it from here on; keeping
        // it in the unique_ptr as well would delete it twice.
        icu::TimeZone::adoptDefault(savedZone_.release());
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(savedLocale_, status);
    }

private:
    std::unique_ptr<icu::TimeZone> savedZone_;
    icu::Locale savedLocale_;
};

using ReplyDraftTest = FixedLocale;

// A plain TEST without the fixture, since no date is formatted here.
TEST(ReplyDraftKind, isCodedByItsCaseNameExactly) {
    for (auto kind : {Kind::newMessage, Kind::reply, Kind::replyAll, Kind::forward})
        EXPECT_EQ(ReplyDraft::kindNamed(ReplyDraft::rawValue(kind)), kind);
    // The code differs from the enumerator's name: newMessage is written "new", which is why
    // "newMessage" is among the refused texts below. Matching is exact in case and spacing.
    EXPECT_EQ(ReplyDraft::rawValue(Kind::newMessage), "new");
    EXPECT_EQ(ReplyDraft::rawValue(Kind::replyAll), "replyAll");
    for (auto text : {"Reply", "replyall", "", "newMessage", "forward "})
        EXPECT_EQ(ReplyDraft::kindNamed(text), std::nullopt) << text;
}

TEST_F(ReplyDraftTest, aNewMessageTakesNothingFromTheSource) {
    auto source = message("From: a@example.com\r\nTo: b@example.com\r\nSubject: Hi\r\nMessage-ID: <1@x>\r\n");
    // The source has a sender, subject and Message-ID, yet the draft must equal a default one in
    // whatever its comparison covers.
    EXPECT_EQ(ReplyDraft(Kind::newMessage, source, "b@example.com"), ReplyDraft());
    EXPECT_EQ(ReplyDraft().html, "<p><br></p>");
}

TEST_F(ReplyDraftTest, recipientsByKind) {
    struct Case {
        const char* name;
        Kind kind;
        std::string header;
        std::string own;
        std::vector<std::string> to;
        std::vector<std::string> cc;
    };
    const std::vector<Case> cases = {
        {"reply goes to Reply-To over From",
         Kind::reply,
         "From: Ann <ann@example.com>\r\nReply-To: List <list@example.com>, x@example.com\r\nTo: "
         "me@example.com\r\n",
         "me@example.com",
         {"List <list@example.com>", "x@example.com"},
         {}},
        {"an empty Reply-To still wins over From",
         Kind::reply,
         "From: ann@example.com\r\nReply-To: nobody\r\n",
         "me@example.com",
         {},
         {}},
        {"a plain reply to one's own message goes to oneself",
         Kind::reply,
         "From: Me <ME@example.com>\r\nTo: bob@example.com\r\nCc: carl@example.com\r\n",
         "me@example.com",
         {"Me <ME@example.com>"},
         {}},
        {"reply all leaves out one's own address in any case",
         Kind::replyAll,
         "From: Me <ME@Example.com>\r\nTo: bob@example.com, me@example.COM\r\nCc: Me@example.com, "
         "carl@example.com\r\n",
         "me@example.com",
         {"bob@example.com"},
         {"carl@example.com"}},
        {"reply all keeps the first of one address in From and To, and drops it from Cc",
         Kind::replyAll,
         "From: Ann <Ann@example.com>\r\nTo: ann@EXAMPLE.com, me@example.com, bob@example.com\r\n"
         "Cc: ANN@example.com, bob@example.com, dan@example.com, Dan <DAN@example.com>\r\n",
         "me@example.com",
         {"Ann <Ann@example.com>", "bob@example.com"},
         {"dan@example.com"}},
        {"reply all with no own address keeps everyone",
         Kind::replyAll,
         "From: ann@example.com\r\nTo: bob@example.com\r\n",
         "",
         {"ann@example.com", "bob@example.com"},
         {}},
        {"a forward has no recipients",
         Kind::forward,
         "From: ann@example.com\r\nTo: bob@example.com\r\nCc: carl@example.com\r\n",
         "bob@example.com",
         {},
         {}},
    };
    for (const auto& c : cases) {
        // Own addresses matter only to reply all: the plain reply to oneself above keeps its
        // target although it equals the own address.
        ReplyDraft draft(c.kind, message(c.header), c.own);
        EXPECT_EQ(shown(draft.to), c.to) << c.name;
        EXPECT_EQ(shown(draft.cc), c.cc) << c.name;
    }
}

TEST_F(ReplyDraftTest, subjectsGetTheirPrefixOnce) {
    struct Case {
        Kind kind;
        std::string subject; // the header line's value; none when absent
        std::string expected;
    };
    // A prefix counts as present in any case, but only with its space: "Re:Lunch" gets a second
    // one. Other languages' prefixes and "Fw:" do not count, and a forward looks for "Fwd: "
    // alone, so "Re: Lunch" becomes "Fwd: Re: Lunch". Encoded words are decoded first: the base64
    // case reads "RE: hé" before it gets its prefix.
    const std::vector<Case> cases = {
        {Kind::reply, "Lunch", "Re: Lunch"},
        {Kind::reply, "RE: Lunch", "RE: Lunch"},
        {Kind::replyAll, "re: Lunch", "re: Lunch"},
        {Kind::reply, "Re:Lunch", "Re: Re:Lunch"},
        {Kind::reply, "AW: Lunch", "Re: AW: Lunch"},
        {Kind::reply, "", "Re: "},
        {Kind::forward, "FWD: Lunch", "FWD: Lunch"},
        {Kind::forward, "Fw: Lunch", "Fwd: Fw: Lunch"},
        {Kind::forward, "Re: Lunch", "Fwd: Re: Lunch"},
        {Kind::reply, "=?utf-8?q?Caf=C3=A9?=", "Re: Café"},
        {Kind::forward, "=?utf-8?b?UkU6IGjDqQ==?=", "Fwd: RE: hé"},
    };
    for (const auto& c : cases) {
        ReplyDraft draft(c.kind, message("From: a@example.com\r\nSubject: " + c.subject + "\r\n"), "");
        EXPECT_EQ(draft.subject, c.expected) << c.subject;
    }
    // A missing Subject header gives the same result as the empty one in the table.
    EXPECT_EQ(ReplyDraft(Kind::reply, message("From: a@example.com\r\n"), "").subject, "Re: ");
}

TEST_F(ReplyDraftTest, threadingHeadersFollowTheMessageID) {
    struct Case {
        const char* name;
        Kind kind;
        std::string header;
        std::optional<std::string> inReplyTo;
        std::vector<std::string> references;
    };
    // A draft's references are the source's References followed by its Message-ID, so <1@x> and
    // <2@x> with the ID <3@x> give all three in that order. Without a usable Message-ID both
    // fields stay empty, even where References is well formed. The malformed ID unfolds to "<3@x>
    // .oops", and the text after the bracket spoils it as a whole. In References, by contrast, bad
    // tokens are skipped one by one and the good ones around them stay.
    const std::vector<Case> cases = {
        {"Message-ID alone", Kind::reply, "Message-ID: <3@x>\r\n", "<3@x>", {"<3@x>"}},
        {"References over a folded line, then the Message-ID",
         Kind::replyAll,
         "Message-ID: <3@x>\r\nReferences: <1@x>\r\n\t<2@x>\r\n",
         "<3@x>",
         {"<1@x>", "<2@x>", "<3@x>"}},
        {"References without a Message-ID give nothing",
         Kind::reply,
         "References: <1@x> <2@x>\r\n",
         std::nullopt,
         {}},
        {"a malformed Message-ID threads nothing",
         Kind::reply,
         "Message-ID: <3@x>\r\n\t.oops\r\nReferences: <1@x>\r\n",
         std::nullopt,
         {}},
        {"malformed references are left out",
         Kind::reply,
         "Message-ID: <3@x>\r\nReferences: <1@x> junk <no-at> <2@x>\r\n",
         "<3@x>",
         {"<1@x>", "<2@x>", "<3@x>"}},
        {"a forward carries no threading",
         Kind::forward,
         "Message-ID: <3@x>\r\nReferences: <1@x>\r\n",
         std::nullopt,
         {}},
    };
    for (const auto& c : cases) {
        ReplyDraft draft(c.kind, message("From: a@example.com\r\n" + c.header), "");
        EXPECT_EQ(draft.inReplyTo, c.inReplyTo) << c.name;
        EXPECT_EQ(draft.references, c.references) << c.name;
    }
}

TEST_F(ReplyDraftTest, theAttributionNamesTheFirstTargetAsText) {
    const std::string date = "Date: Tue, 5 Mar 2024 13:03:07 +0000\r\n";
    struct Case {
        const char* name;
        std::string header;
        std::string attribution;
    };
    // The time 13:03:07 in UTC shows as 1:03 PM, without seconds and with U+202F, a narrow
    // no-break space, before PM. A missing or unreadable date drops the whole "On ..." part, and a
    // missing sender becomes "Someone".
    const std::vector<Case> cases = {
        {"name of the first Reply-To",
         "From: Ann <ann@x.com>\r\nReply-To: Lists <l@x.com>, b@x.com\r\n" + date,
         "<p>On Mar 5, 2024, 1:03\u202fPM, Lists wrote:</p>"},
        {"address when there is no name", "From: ann@x.com\r\n" + date,
         "<p>On Mar 5, 2024, 1:03\u202fPM, ann@x.com wrote:</p>"},
        {"& and < escaped, > kept", "From: \"Tom & Jerry <3 >_>\" <tj@x.com>\r\n",
         "<p>Tom &amp; Jerry &lt;3 >_> wrote:</p>"},
        {"someone, dated", date, "<p>On Mar 5, 2024, 1:03\u202fPM, Someone wrote:</p>"},
        {"someone, an unreadable date", "Date: last Tuesday\r\n", "<p>Someone wrote:</p>"},
    };
    for (const auto& c : cases) {
        auto html = ReplyDraft(Kind::reply, message(c.header), "").html;
        // The whole HTML is compared, so the two empty paragraphs before the attribution are part
        // of what is expected.
        EXPECT_EQ(html, "<p><br></p><p><br></p>" + c.attribution +
                            "<blockquote type=\"cite\"><p>Hello</p></blockquote>")
            << c.name;
    }
}

TEST_F(ReplyDraftTest, aForwardQuotesTheHeadersAsWrittenAndEscaped) {
    // The encoded name decodes to "Ann & Co" and is escaped only after that. The date cannot be
    // parsed, yet it is quoted as it stands, because a forward repeats the header's text and
    // formats nothing.
    auto source = message("From: =?utf-8?q?Ann_=26_Co?= <ann@x.com>\r\nDate: last Tuesday\r\n"
                          "Subject: a<b\r\nTo: Bob <bob@x.com>\r\n");
    EXPECT_EQ(
        ReplyDraft(Kind::forward, source, "").html,
        "<p><br></p><p><br></p><p>Begin forwarded message:</p><blockquote type=\"cite\"><p>"
        "From: Ann &amp; Co &lt;ann@x.com><br>Date: last Tuesday<br>Subject: a&lt;b<br>To: Bob &lt;bob@x.com>"
        "</p><p>Hello</p></blockquote>");
    // Absent headers keep their labels with nothing after them, so the block has four lines for
    // any source.
    EXPECT_EQ(ReplyDraft(Kind::forward, message(""), "").html,
              "<p><br></p><p><br></p><p>Begin forwarded message:</p><blockquote type=\"cite\"><p>"
              "From: <br>Date: <br>Subject: <br>To: </p><p>Hello</p></blockquote>");
}

TEST_F(ReplyDraftTest, theQuotedBodyIsSanitisedAndPlainTextIsEscaped) {
    auto hostile =
        ReplyDraft(Kind::reply,
                   message("From: a@x.com\r\n", "<p onclick=\"x()\">Hi</p><script>steal()</script>"), "")
            .html;
    // The search is for the bare word, so neither the tag nor its closing half may be left in any
    // form.
    EXPECT_EQ(hostile.find("script"), std::string::npos);
    EXPECT_EQ(hostile.find("onclick"), std::string::npos);
    EXPECT_NE(hostile.find("Hi"), std::string::npos);

    auto plain =
        ReplyDraft(Kind::reply,
                   parsed("From: a@x.com\r\nContent-Type: text/plain\r\n\r\n<b>not bold</b> & co\r\n"), "")
            .html;
    // In a plain-text body > is escaped as well, unlike in the attribution and the forwarded
    // headers, where it stays as it is.
    EXPECT_NE(plain.find("&lt;b&gt;not bold&lt;/b&gt; &amp; co"), std::string::npos) << plain;
    EXPECT_NE(plain.find("<pre"), std::string::npos) << plain;
}

TEST_F(ReplyDraftTest, aForwardCarriesTheAttachmentsAndNamesTheUnnamed) {
    auto source =
        parsed("From: a@x.com\r\nSubject: files\r\nMIME-Version: 1.0\r\n"
               "Content-Type: multipart/mixed; boundary=b\r\n\r\n"
               "--b\r\nContent-Type: text/plain\r\n\r\nSee attached.\r\n"
               "--b\r\nContent-Type: application/PDF; name=\"report.pdf\"\r\n"
               "Content-Disposition: attachment\r\nContent-Transfer-Encoding: base64\r\n\r\nJVBERi0=\r\n"
               "--b\r\nContent-Type: application/octet-stream\r\nContent-Disposition: attachment\r\n\r\n"
               "raw\r\n"
               "--b\r\nContent-Type: image/png\r\nContent-Disposition: attachment\r\n\r\npng\r\n"
               "--b--\r\n");
    auto draft = ReplyDraft(Kind::forward, source, "");
    // Three and not four: the text part is the message's body. The attachments keep the order of
    // their parts.
    ASSERT_EQ(draft.attachments.size(), 3u);
    EXPECT_EQ(draft.attachments[0].filename, "report.pdf");
    // The source says application/PDF; the type comes out in lower case.
    EXPECT_EQ(draft.attachments[0].mimeType, "application/pdf");
    // JVBERi0= is base64 for these five bytes, so the draft holds decoded data and not the
    // transfer form.
    EXPECT_EQ(textOf(draft.attachments[0].data), "%PDF-");
    EXPECT_EQ(draft.attachments[1].filename, "Attachment");
    EXPECT_EQ(draft.attachments[2].filename, "Attachment");
    EXPECT_EQ(draft.attachments[2].mimeType, "image/png");
    EXPECT_TRUE(ReplyDraft(Kind::reply, source, "").attachments.empty());
}

// Markup in the original that would end the quote, or the page, early if it were spliced in as written: the
// quote holds the message as a reader parses it, and exactly one blockquote closes, at the very end.
TEST_F(ReplyDraftTest, hostileMarkupCannotCloseTheQuoteEarly) {
    // The fragments break a quote in two ways: some close elements they never opened, and others,
    // such as an open comment or <plaintext>, would swallow the markup that follows, the closing
    // blockquote included.
    for (const std::string hostile :
         {"</div></blockquote></body></html><p>outside", "<!-- never closed", "<style>p{display:none}",
          "<textarea>", "<title>", "<xmp>", "<noscript>", "<plaintext>", "]]></blockquote>"}) {
        auto html = ReplyDraft(Kind::reply,
                               message("From: a@x.com\r\n", "<p>before</p>" + hostile + "<p>after</p>"), "")
                        .html;
        const auto opened = html.find("<blockquote type=\"cite\">");
        ASSERT_NE(opened, std::string::npos) << hostile;
        EXPECT_TRUE(html.ends_with("</blockquote>")) << hostile << ": " << html;
        // The first closing tag must start exactly its own length before the end, so it is also
        // the only one.
        EXPECT_EQ(html.find("</blockquote>"), html.size() - std::string_view("</blockquote>").size())
            << hostile << ": " << html;
        EXPECT_EQ(html.find("<blockquote", opened + 1), std::string::npos) << hostile << ": " << html;
        // Searching from the opening tag proves that the text before the hostile part is inside
        // the quote. The paragraph after it is not checked, as an open comment or style element
        // may rightly take it in.
        EXPECT_NE(html.find("<p>before</p>", opened), std::string::npos) << hostile << ": " << html;
    }
}

} // namespace
} // namespace tolmo
