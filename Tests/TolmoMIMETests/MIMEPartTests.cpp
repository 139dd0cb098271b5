/*
 * Exercises the step from raw message bytes to a tree of MIMEPart values. Inputs run through
 * parse, most as rows of a table, and the resulting fields, bodies, children, warnings and limits
 * are compared with what the row states. bodiesOf and outline flatten a tree into strings, so that
 * a mismatch prints as readable text. Most checks stream their input or its name, which tells the
 * failing row of a table. Where a later line indexes into children or warnings, an ASSERT often
 * comes first, so that a wrong count ends the test before the access.
 */
#include "MIMETestSupport.h"
#include "TolmoMIME/MIMEPart.h"

#include <gtest/gtest.h>

using namespace tolmo;
using tolmo::testing::fixture;
using tolmo::testing::text;
using tolmo::testing::withCRLF;

namespace {

MIMEPart parse(std::string_view raw) {
    return MIMEPart(bytesOf(raw));
}

// Looks one level down only: bodies of grandchildren are not listed, and a leaf gives an empty
// vector, so an expected {} means that the part was not cut at all.
std::vector<std::string> bodiesOf(const MIMEPart& part) {
    std::vector<std::string> out;
    for (const MIMEPart& child : part.children)
        out.push_back(text(child.body));
    return out;
}

// The shape and fields of a tree, independent of line ends.
std::string outline(const MIMEPart& root) {
    // Bodies are left out because their line ends differ between the two forms being compared.
    std::string out;
    for (const MIMEPart* part : root.allParts()) {
        // The child count makes the flat list unambiguous: allParts goes depth first, so the types
        // in order together with their counts determine one tree. A multipart/mixed[2] followed by
        // two entries with [0] can only be two sibling leaves.
        out += part->contentType.value + "[" + std::to_string(part->children.size()) + "]";
        for (const auto& field : part->headers.fields)
            out += field.name + "=" + field.value + ";";
        out += "\n";
    }
    return out;
}

TEST(MIMEPart, readsTheSameTreeWithCRLFAndLFLineEnds) {
    std::string lf = fixture("forward-rfc822.eml");
    MIMEPart withLF = parse(lf);
    std::string crlf = withCRLF(lf);
    MIMEPart withCR = parse(crlf);
    EXPECT_EQ(outline(withLF), outline(withCR));
    // Ends the test here if the count is wrong, since children[0] and children[1] are read below.
    ASSERT_EQ(withLF.children.size(), 2u);
    EXPECT_EQ(text(withLF.children[0].body), "See below.");
    EXPECT_EQ(text(withCR.children[0].body), "See below.");
    for (const MIMEPart* part : withCR.allParts()) {
        // back() needs a non-empty string, so the fixture must hold no field with an empty value.
        // A trailing CR would mean that the reader cut the line at the LF and kept the other half
        // of the CR LF.
        for (const auto& field : part->headers.fields)
            EXPECT_NE(field.value.back(), '\r');
    }
    // A forwarded message is a leaf whose body is the whole message.
    EXPECT_EQ(withLF.children[1].contentType.value, "message/rfc822");
    EXPECT_TRUE(withLF.children[1].children.empty());
    // The leaf's body can be parsed again as a message of its own, and only that second parse
    // reveals the one child inside the forwarded message.
    EXPECT_EQ(MIMEPart(withLF.children[1].body).children.size(), 1u);
}

// The constructor and headerBlock have to agree on where the header stops. In each row the
// expected headerBlock followed by the expected body gives back raw, byte for byte, and a new row
// should keep to that.
TEST(MIMEPart, findsTheEndOfTheHeaderBlock) {
    struct Case {
        std::string raw;
        std::size_t fields;
        std::string body;
        std::string headerBlock;
    };
    // The row with X-Obsolete sets three rules side by side: the line starting with a tab
    // continues Subject and adds no field, a blank between the name and the colon still makes a
    // field, and a blank within the name does not. Hence 2 fields, and the body begins at "a
    // body:".
    const Case cases[] = {
        {"A: 1\r\nB: 2\r\n\r\nbody", 2, "body", "A: 1\r\nB: 2\r\n\r\n"},
        {"A: 1\n\nbody\n", 1, "body\n", "A: 1\n\n"},
        {"A: 1\n\r\nbody", 1, "body", "A: 1\n\r\n"}, // LF then a CR LF empty line
        {"A: 1\r\nB: 2", 2, "", "A: 1\r\nB: 2"},     // all header
        {"\r\nbody", 0, "body", "\r\n"},
        {"\nbody", 0, "body", "\n"},
        {"", 0, "", ""},
        // Without the empty line, the first line that is neither a field nor a continuation begins the body.
        {"From: a@x.org\nSubject: hi\nThis is the body", 2, "This is the body",
         "From: a@x.org\nSubject: hi\n"},
        {"From: a@x.org\r\nSubject: hi\r\nThis is the body\r\nSee: you\r\n\r\nmore", 2,
         "This is the body\r\nSee: you\r\n\r\nmore", "From: a@x.org\r\nSubject: hi\r\n"},
        {"Subject: folded\n\tline\nX-Obsolete : 1\na body: with a blank before the colon\nbody", 2,
         "a body: with a blank before the colon\nbody", "Subject: folded\n\tline\nX-Obsolete : 1\n"},
        {"Hello there,\nA: 1\n\nrest", 0, "Hello there,\nA: 1\n\nrest", ""},
        {"A: 1\n\xC3\xA9t\xC3\xA9: no\n\n", 1, "\xC3\xA9t\xC3\xA9: no\n\n", "A: 1\n"},
    };
    for (const Case& c : cases) {
        MIMEPart part = parse(c.raw);
        EXPECT_EQ(part.headers.fields.size(), c.fields) << c.raw;
        EXPECT_EQ(text(part.body), c.body) << c.raw;
        EXPECT_EQ(text(MIMEPart::headerBlock(bytesOf(c.raw))), c.headerBlock) << c.raw;
    }
}

// Messages saved from an mbox file begin with its envelope line: one such line before the header is skipped.
TEST(MIMEPart, skipsOneLeadingMboxEnvelopeLine) {
    struct Case {
        std::string raw;
        std::vector<std::string> fieldNames;
        std::string body;
    };
    const Case cases[] = {
        {"From a@x.org Mon Jan  1 00:00:00 2024\nFrom: a@x.org\nSubject: s\n\nbody",
         {"From", "Subject"},
         "body"},
        {"From a@x.org Mon Jan  1 00:00:00 2024\r\nSubject: s\r\n\r\nbody", {"Subject"}, "body"},
        {"From MAILER-DAEMON\rSubject: s\r\rbody", {"Subject"}, "body"},
        // One line only: a second envelope line is no field and begins the body.
        {"From a@x.org Mon\nFrom b@y.org Tue\nSubject: s\n\nbody",
         {},
         "From b@y.org Tue\nSubject: s\n\nbody"},
        // Only "From " at the very start: a field named From, a quoted line, a later envelope line.
        {"From: a@x.org\n\nbody", {"From"}, "body"},
        {">From a@x.org Mon\nSubject: s\n\nbody", {}, ">From a@x.org Mon\nSubject: s\n\nbody"},
        {"from a@x.org Mon\nSubject: s\n\nbody", {}, "from a@x.org Mon\nSubject: s\n\nbody"},
        {" From a@x.org\nSubject: s\n\nbody", {"Subject"}, "body"}, // a continuation without a field
        {"From a@x.org Mon Jan  1 00:00:00 2024", {}, ""},
    };
    for (const Case& c : cases) {
        MIMEPart part = parse(c.raw);
        // Names are compared, not just a count, because a count of one could not tell a real From
        // field from a Subject left after a skipped envelope.
        std::vector<std::string> names;
        for (const auto& field : part.headers.fields)
            names.push_back(field.name);
        EXPECT_EQ(names, c.fieldNames) << c.raw;
        EXPECT_EQ(text(part.body), c.body) << c.raw;
    }
    // Inside a message the line is a line of the part, not an envelope.
    MIMEPart nested = parse("Content-Type: multipart/mixed; boundary=b\n\n--b\nFrom a@x.org Mon\n\nx\n--b--");
    ASSERT_EQ(nested.children.size(), 1u);
    // The part's first line is neither a field nor an envelope to skip, so the part has no header
    // and its body starts with that very line, the empty line after it included.
    EXPECT_TRUE(nested.children[0].headers.fields.empty());
    EXPECT_EQ(text(nested.children[0].body), "From a@x.org Mon\n\nx");
}

// LF, CR LF and a lone CR end a line wherever the reader looks for one: in the header, at its end, and
// around delimiter lines.
TEST(MIMEPart, endsLinesAtLFAtCRLFAndAtALoneCR) {
    struct Case {
        std::string raw;
        std::size_t fields;
        std::string body;
        std::vector<std::string> children;
    };
    // Has no line end of its own, so that each row can choose the one that ends the field.
    const std::string mixed = "Content-Type: multipart/mixed; boundary=b";
    // The line end before a delimiter belongs to the delimiter, whichever kind it is: "cr lf\r--b"
    // gives "cr lf". The last part of an unclosed multipart loses its final line end too, so
    // "unclosed\r" gives "unclosed", whereas the plain message in the first row keeps the CR at
    // the end of its body. The field count is the root's alone, hence 1 for the multipart rows.
    const Case cases[] = {
        {"From: a@x.org\rSubject: s\r\rbody text\r", 2, "body text\r", {}},
        {"From: a@x.org\r\rbody", 1, "body", {}},
        {"From: a@x.org\r\n\rbody", 1, "body", {}}, // CR LF, then a lone CR
        {"From: a@x.org\n\rbody", 1, "body", {}},   // LF, then a lone CR
        {"From: a@x.org\r\r\nbody", 1, "body", {}}, // a lone CR, then an empty CR LF line
        {"A: 1\rnot a field\r\rrest", 1, "not a field\r\rrest", {}},
        {mixed + "\r\r--b\r\rone\r--b\rContent-Type: text/html\r\r<p>two</p>\r--b--\r",
         1,
         "",
         {"one", "<p>two</p>"}},
        {mixed + "\n\n--b\r\ncr lf\r--b\nlf\n--b--", 1, "", {"cr lf", "lf"}},
        {mixed + "\r\r--b\r\runclosed\r", 1, "", {"unclosed"}},
    };
    for (const Case& c : cases) {
        MIMEPart part = parse(c.raw);
        EXPECT_EQ(part.headers.fields.size(), c.fields) << c.raw;
        EXPECT_EQ(text(part.body), c.body) << c.raw;
        EXPECT_EQ(bodiesOf(part), c.children) << c.raw;
    }
    // bodiesOf shows no types, so the part is parsed once more to see that a header line ended by
    // a lone CR was read as a field and not as text.
    MIMEPart html = parse(mixed + "\r\r--b\rContent-Type: text/html\r\r<p>two</p>\r--b--");
    ASSERT_EQ(html.children.size(), 1u);
    EXPECT_EQ(html.children[0].contentType.value, "text/html");
}

TEST(MIMEPart, splitsOnDelimiterLinesOnly) {
    // Ends with the empty line that closes the header, so each row starts at the first byte of the
    // multipart body.
    const std::string head = "Content-Type: multipart/mixed; boundary=b\n\n";
    // Only one line end goes with the following delimiter: "ends empty\n\n--b--" loses one LF and
    // keeps "ends empty\n". "--bx" is ordinary text because something other than blanks follows
    // the boundary, but "--b--" closes whatever follows it, and a "--b" after that opens nothing.
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {"pre\n--b\n\none\n--b\n\ntwo\n--b--\nafter", {"one", "two"}},
        {"--b  \t\n\none\n--b--", {"one"}}, // blanks after a delimiter
        {"--bx\n\nnot a delimiter\n--b\n\nreal\n--b--", {"real"}},
        {"--b\n\none\n--b--trailing text\n--b\n\nignored", {"one"}}, // close with more text still closes
        {"--b\n--b\n\nsecond\n--b--", {"", "second"}},               // two delimiters: an empty part
        {"--b\n\nonly\n--b\n--b--", {"only"}},                       // no child before the close
        {"--b\n\nunclosed\nlast line", {"unclosed\nlast line"}},     // missing close keeps the last part
        {"--b\n\nends empty\n\n--b--", {"ends empty\n"}},
        {"pre\n--b--\nafter", {}}, // a close delimiter alone: no part
    };
    for (const auto& [body, bodies] : cases) {
        MIMEPart part = parse(head + body);
        EXPECT_EQ(bodiesOf(part), bodies) << body;
        // Text before the first delimiter and after the close is dropped: it shows up neither as a
        // child nor in the body of the multipart.
        EXPECT_TRUE(part.body.empty()) << body;
    }
    // With CR LF the pair counts as one line end. "one\r\n\r\n--b" gives up a whole pair and keeps
    // "one\r\n"; no stray CR stays behind.
    MIMEPart crlf = parse(withCRLF(head + "--b\n\none\n\n--b\n\ntwo\n--b--\n"));
    EXPECT_EQ(bodiesOf(crlf), (std::vector<std::string>{"one\r\n", "two"}));
}

// The empty line straight after the delimiter ends a header of no fields, and the type then falls
// back to text/plain.
TEST(MIMEPart, aBodyPartMayHaveNoHeader) {
    MIMEPart part = parse("Content-Type: multipart/mixed; boundary=b\n\n--b\n\njust text\n--b--");
    ASSERT_EQ(part.children.size(), 1u);
    EXPECT_TRUE(part.children[0].headers.fields.empty());
    EXPECT_EQ(part.children[0].contentType.value, "text/plain");
    EXPECT_EQ(text(part.children[0].body), "just text");
}

TEST(MIMEPart, undoesTransferEncodings) {
    struct Case {
        std::string encoding;
        std::string body;
        std::string decoded;
        bool undecodable;
    };
    // A lone "Q" carries 6 bits, less than a byte, so the body stays as it came and the part is
    // flagged. An encoding name the reader doesn't know also leaves the body alone, but without
    // the flag. In the quoted-printable row "=\r\n" joins the lines and "=3D" becomes "=".
    const Case cases[] = {
        {"base64", "SGVsbG8g\r\nd29ybGQ=", "Hello world", false},
        {"  BASE64 ", "SGk=", "Hi", false},
        {"base64", "Q", "Q", true},
        {"quoted-printable", "one=\r\ntwo=3D2", "onetwo=2", false},
        {"7bit", "SGk=", "SGk=", false},
        {"x-unknown", "raw", "raw", false},
    };
    for (const Case& c : cases) {
        MIMEPart part = parse("Content-Transfer-Encoding: " + c.encoding + "\r\n\r\n" + c.body);
        EXPECT_EQ(text(part.body), c.decoded) << c.encoding;
        EXPECT_EQ(part.isUndecodable, c.undecodable) << c.encoding;
    }
    // Line breaks inside base64 must be skipped and not counted: 20 lines of 76 characters are
    // 1520 characters, which decode to 1520 / 4 * 3 = 1140 bytes.
    std::string lines;
    for (int i = 0; i < 20; ++i)
        lines += std::string(76, 'A') + "\r\n";
    MIMEPart wrapped = parse("Content-Transfer-Encoding: base64\r\n\r\n" + lines);
    EXPECT_FALSE(wrapped.isUndecodable);
    EXPECT_EQ(wrapped.body.size(), 20u * 76 / 4 * 3);
}

// A multipart that can't be cut into parts keeps its text as one text/plain leaf, so that it is shown.
TEST(MIMEPart, aMultipartThatCantBeCutIsOneTextLeaf) {
    // Each row continues the Content-Type line that the loop starts. Falling back to text does not
    // switch off decoding: base64 still turns "SGk=" into "Hi", and the charset still turns the
    // byte E9 into é. In the last row neither the indented " --b" nor "--bx" is a delimiter, so
    // nothing can be cut and both lines stay in the shown text.
    const std::tuple<std::string, std::string, MIMEWarning::Kind> cases[] = {
        {"multipart/mixed\nContent-Transfer-Encoding: base64\n\nSGk=", "Hi",
         MIMEWarning::Kind::multipartWithoutBoundary},
        {"multipart/mixed; boundary=\"\"\n\nno boundary", "no boundary",
         MIMEWarning::Kind::multipartWithoutBoundary},
        {"multipart/mixed; boundary=b; charset=iso-8859-1\n\nno delimiter at all, caf\xE9",
         "no delimiter at all, café", MIMEWarning::Kind::multipartWithoutDelimiter},
        {"multipart/alternative; boundary=b\n\n --b\n\nindented\n--bx", " --b\n\nindented\n--bx",
         MIMEWarning::Kind::multipartWithoutDelimiter},
    };
    for (const auto& [field, shown, warning] : cases) {
        MIMEPart part = parse("Content-Type: " + field);
        EXPECT_TRUE(part.children.empty()) << field;
        EXPECT_EQ(part.contentType.value, "text/plain") << field;
        EXPECT_EQ(part.text(), shown) << field;
        // The same shape is expected of every row, the multipart/alternative one included, so no
        // trace of the declared container remains.
        EXPECT_EQ(part.shape(), PartShape::leaf(PartShape::Leaf("text", "plain", std::nullopt, false)))
            << field;
        ASSERT_FALSE(part.warnings.empty()) << field;
        EXPECT_EQ(part.warnings[0].kind, warning) << field;
    }
}

TEST(MIMEPart, readsDigestPartsAsMessagesAndEncodingsPastComments) {
    // The first part has no type of its own and takes the digest's default. "bogus" has no slash
    // and is treated as if it were missing, so it also becomes message/rfc822 and not text/plain.
    MIMEPart digest =
        parse("Content-Type: multipart/digest; boundary=d\n\n--d\n\nSubject: one\n\nfirst\n"
              "--d\nContent-Type: text/plain\n\nsecond\n--d\nContent-Type: bogus\n\nthird\n--d--");
    std::vector<std::string> types;
    for (const MIMEPart& child : digest.children)
        types.push_back(child.contentType.value);
    EXPECT_EQ(types, (std::vector<std::string>{"message/rfc822", "text/plain", "message/rfc822"}));
    // Only the digest's own children: deeper parts default as anywhere else.
    MIMEPart nested = parse("Content-Type: multipart/digest; boundary=d\n\n--d\n"
                            "Content-Type: multipart/mixed; boundary=m\n\n--m\n\ninner\n--m--\n--d--");
    // at() throws when a child is missing, which fails the test instead of reading past the end.
    EXPECT_EQ(nested.children.at(0).children.at(0).contentType.value, "text/plain");

    // The same body "SGk=" tells the decoders apart: base64 gives "Hi", while quoted-printable
    // leaves it unchanged, the "=" at the very end included.
    const std::pair<std::string, std::string> encodings[] = {
        {"base64 (comment)", "Hi"},
        {"(before) BASE64", "Hi"},
        {"quoted-printable (soft breaks)", "SGk="},
    };
    for (const auto& [encoding, body] : encodings)
        EXPECT_EQ(text(parse("Content-Transfer-Encoding: " + encoding + "\n\nSGk=").body), body) << encoding;
}

TEST(MIMEPart, readsTextFilenameAndContentID) {
    MIMEPart latin = parse(fixture("latin1.eml"));
    EXPECT_EQ(latin.headers["From"], "André <andre@example.com>"); // headers not UTF-8 read as Windows-1252
    EXPECT_EQ(latin.text(), "Café crème\n");                       // through the Windows-1252 step

    // text() turns CR LF into LF and leaves a lone CR as it is, although a lone CR does end a line
    // for the parser.
    EXPECT_EQ(parse("Content-Type: text/plain; charset=utf-8\n\na\r\nb\rc").text(), "a\nb\rc");
    // Only the CR directly before an LF goes: "x\r\r\n" becomes "x\r\n".
    EXPECT_EQ(parse("Content-Type: text/plain\n\n\r\nx\r\r\n\r\ny\r\n").text(), "\nx\r\n\ny\n");
    // A container has no text at all, which differs from a leaf whose text is empty.
    EXPECT_FALSE(parse("Content-Type: multipart/mixed; boundary=b\n\n--b\n\nx\n--b--").text().has_value());

    // The filename of the disposition wins over the name of the type unless it is empty. A
    // parameter that is present but empty, with no better one, gives an empty string, and nullopt
    // is left for a part with neither parameter. Encoded words are decoded even inside quotes.
    const std::pair<std::string, std::optional<std::string>> names[] = {
        {"Content-Type: text/plain; name=type.txt\nContent-Disposition: attachment; filename=disp.txt",
         "disp.txt"},
        {"Content-Type: text/plain; name=\"=?utf-8?B?w6l0w6kudHh0?=\"", "été.txt"},
        {"Content-Disposition: attachment; filename=\"=?iso-8859-1?Q?caf=E9.txt?=\"", "café.txt"},
        {"Content-Disposition: attachment; filename*=utf-8''%D0%BF%D0%B8%D1%81%D1%8C%D0%BC%D0%BE.doc",
         "письмо.doc"},
        {"Content-Type: text/plain; name=\"\"", ""},
        {"Content-Disposition: attachment", std::nullopt},
        // An empty filename leaves the name to the type's parameter.
        {"Content-Type: application/pdf; name=\"report.pdf\"\nContent-Disposition: attachment; filename*=",
         "report.pdf"},
        {"Content-Type: application/pdf; name=r.pdf\nContent-Disposition: attachment; filename=\"\"",
         "r.pdf"},
        {"Content-Disposition: attachment; filename*=", ""},
    };
    for (const auto& [header, filename] : names)
        EXPECT_EQ(parse(header + "\n\n").filename(), filename) << header;

    // The first of two Content-ID fields counts, and it loses its blanks and angle brackets.
    MIMEPart ids = parse("Content-ID:  <logo@example.com> \nContent-ID: <second@x>\n\n");
    EXPECT_EQ(ids.contentID(), "logo@example.com");
    EXPECT_FALSE(parse("A: b\n\n").contentID().has_value());
}

TEST(MIMEPart, listsAllPartsDepthFirst) {
    MIMEPart root = parse(fixture("mixed-alternative.eml"));
    std::vector<std::string> types;
    for (const MIMEPart* part : root.allParts())
        types.push_back(part->contentType.value);
    // A container comes before its children, and a whole subtree comes before the next sibling, so
    // the PDF is last.
    EXPECT_EQ(types, (std::vector<std::string>{"multipart/mixed", "multipart/alternative", "text/plain",
                                               "text/html", "application/pdf"}));
    const MIMEPart& plain = root.children[0].children[0];
    EXPECT_EQ(plain.text(), "Bonjour à tous,\nla réunion est reportée.");
    const MIMEPart& pdf = root.children[1];
    EXPECT_EQ(pdf.filename(), "Ordre du jour été.pdf");
    EXPECT_EQ(text(pdf.body), "%PDF-1.4\n");
    EXPECT_TRUE(root.warnings.empty());
}

std::string nested(std::size_t depth) {
    std::string out;
    // No level is ever closed, and each has its own boundary. Each delimiter is followed directly
    // by the next Content-Type line, which thereby becomes the header of the new part; the empty
    // line added at the end closes the innermost header. "--b10" doesn't count as level 1's
    // "--b1", because a delimiter has to fill its line.
    for (std::size_t i = 0; i < depth; ++i) {
        out += "Content-Type: multipart/mixed; boundary=b" + std::to_string(i) + "\n\n--b" +
               std::to_string(i) + "\n";
    }
    return out + "\ninnermost";
}

TEST(MIMEPart, boundsNestingAndKeepsTheDeepPartAsALeaf) {
    MIMEPart shallow = parse(nested(50));
    // Points into the tree owned by shallow, and later into deep, so both have to outlive the
    // walk.
    const MIMEPart* part = &shallow;
    while (!part->children.empty())
        part = &part->children[0];
    EXPECT_EQ(text(part->body), "innermost");

    MIMEPart deep = parse(nested(5000));
    // Counts the steps down from the root, so the root is at depth 0 and the last part kept is at
    // exactly maxDepth.
    std::size_t depth = 0;
    part = &deep;
    while (!part->children.empty()) {
        part = &part->children[0];
        ++depth;
    }
    EXPECT_EQ(depth, MIMEPart::maxDepth);
    // Unlike a multipart that can't be cut, the part at the bound keeps its multipart type, and
    // its uncut bytes stay in the body.
    EXPECT_EQ(part->contentType.type(), "multipart");
    EXPECT_FALSE(part->body.empty());
    ASSERT_FALSE(deep.warnings.empty());
    // Warnings about deep parts arrive in the root's list, so it is enough to look there.
    EXPECT_EQ(deep.warnings.back().kind, MIMEWarning::Kind::nestingTooDeep);
}

TEST(MIMEPart, boundsThePartCount) {
    const std::string head = "Content-Type: multipart/mixed; boundary=b\n\n";
    std::string raw = head;
    // Far more parts than the bound allows; the root itself takes one of the maxParts places,
    // which leaves maxParts - 1 for children.
    for (int i = 0; i < 20000; ++i)
        raw += "--b\n\nx\n";
    MIMEPart wide = parse(raw);
    // The first parts are kept; the ones past the bound are left out.
    EXPECT_EQ(wide.children.size(), MIMEPart::maxParts - 1);
    EXPECT_EQ(text(wide.children.front().body), "x");
    // The parts left out don't come back as text in the body of the root.
    EXPECT_TRUE(wide.body.empty());
    EXPECT_EQ(wide.warnings.back().kind, MIMEWarning::Kind::tooManyParts);

    std::string fits = "Content-Type: multipart/mixed; boundary=b\n\n";
    // Fills the bound exactly: were maxParts 4, i would run over 0, 1 and 2, giving three children
    // beside the root. This catches a limit that cuts one part too early.
    for (std::size_t i = 0; i + 1 < MIMEPart::maxParts; ++i)
        fits += "--b\n\nx\n";
    EXPECT_EQ(parse(fits).children.size(), MIMEPart::maxParts - 1);
}

TEST(MIMEPart, reportsWhatItReadPastWithOffsets) {
    std::string raw =
        "Content-Type: multipart/mixed; boundary=b\n\n--b\nContent-Transfer-Encoding: base64\n\nQ\n";
    MIMEPart part = parse(raw);
    // Offsets count from the start of the whole message, even for a fault found inside a child:
    // the body "Q" is at 82, and the missing close is reported at the end, 84. The order matters
    // as well, since whole vectors are compared.
    std::vector<MIMEWarning> expected{{MIMEWarning::Kind::missingCloseDelimiter, raw.size()},
                                      {MIMEWarning::Kind::undecodableBase64, raw.find("Q\n")}};
    EXPECT_EQ(part.warnings, expected);
}

// Every prefix of a message is a message too: cut anywhere, it parses, and its parts stay in the bytes.
TEST(MIMEPart, parsesTheFixturesCutAtEveryByte) {
    for (std::string name :
         {"mixed-alternative.eml", "related-cid.eml", "forward-rfc822.eml", "invitation.eml"}) {
        std::string raw = fixture(name);
        // An empty fixture would leave only the cut at 0 and the test would prove nothing.
        ASSERT_FALSE(raw.empty()) << name;
        for (std::size_t cut = 0; cut <= raw.size(); ++cut) {
            MIMEPart part = parse(std::string_view(raw).substr(0, cut));
            // Decoding may shrink a body but never lets it outgrow the bytes given. ASSERT leaves
            // the test at the first bad cut, so one error doesn't print thousands of failures.
            for (const MIMEPart* each : part.allParts())
                ASSERT_LE(each->body.size(), cut) << name << " at " << cut;
        }
    }
}

} // namespace
