/*
 * Feeds FETCH responses with BODYSTRUCTURE text to a ResponseParser and checks the tree that comes
 * out. structureOf wraps a structure in a response, runs it through a new parser and returns the
 * attribute it finds. The tests then look at isValid, at single fields, or at the one-line summary
 * from describe. The nested sample serves twice, once read field by field and once for the
 * comparison over split input.
 */
#include "Transcript.h"

#include <gtest/gtest.h>

namespace tolmo::imap::test {
namespace {

// The one BODYSTRUCTURE attribute of a FETCH response around `structure`.
BodyStructureAttribute structureOf(const std::string& structure) {
    ResponseParser parser;
    // The closing parenthesis added here ends the attribute list of the FETCH, so `structure` has
    // to bring balanced parentheses of its own.
    auto responses = parser.feed(spanOf(lines({"* 1 FETCH (UID 5 BODYSTRUCTURE " + structure + ")"})));
    for (const Response& response : responses)
        if (auto* event = std::get_if<FetchAttributeEvent>(&response))
            if (auto* attribute = std::get_if<BodyStructureAttribute>(&event->attribute)) {
                // FetchEnd as the last response shows that the parser found its way out of the
                // structure, which matters most for the malformed ones.
                EXPECT_TRUE(std::holds_alternative<FetchEnd>(responses.back())) << structure;
                return *attribute;
            }
    // ADD_FAILURE records the failure without leaving the function, so an empty attribute is still
    // needed for the caller.
    ADD_FAILURE() << "no BODYSTRUCTURE in " << structure;
    return {};
}

// A Gmail-shaped mixed message: an alternative with text and HTML, an attached PDF with RFC 2231
// parameters, and an enclosed message; extension data throughout.
const std::string nested =
    "((\"TEXT\" \"PLAIN\" (\"CHARSET\" \"UTF-8\") NIL NIL \"QUOTED-PRINTABLE\" 1234 40 NIL NIL NIL NIL)"
    "(\"TEXT\" \"HTML\" (\"CHARSET\" \"UTF-8\") NIL NIL \"QUOTED-PRINTABLE\" 5678 90 NIL (\"INLINE\" NIL) "
    "NIL NIL)"
    " \"ALTERNATIVE\" (\"BOUNDARY\" \"b1\") NIL NIL NIL)"
    "(\"APPLICATION\" \"PDF\" (\"NAME\" \"\") \"<id1>\" \"the report\" \"BASE64\" 80000 NIL"
    " (\"ATTACHMENT\" (\"FILENAME*0*\" \"utf-8''Bericht%20\" \"FILENAME*1*\" \"2025.pdf\")) \"EN\" NIL)"
    "(\"MESSAGE\" \"RFC822\" NIL NIL NIL \"7BIT\" 900 (\"Fri, 7 Mar 2025\" \"Fwd\" NIL NIL NIL NIL NIL NIL "
    "NIL NIL)"
    " (\"TEXT\" \"PLAIN\" NIL NIL NIL \"7BIT\" 300 10 NIL NIL NIL NIL) 30 NIL NIL (\"DE\" \"EN\") \"loc\")"
    " \"MIXED\" (\"BOUNDARY\" \"b0\") NIL NIL NIL";

TEST(BodyStructure, readsNestedMultipartsWithExtensionData) {
    // `nested` holds only the contents of the outer multipart, so each test that uses it adds the
    // enclosing parentheses.
    BodyStructureAttribute attribute = structureOf("(" + nested + ")");
    // Stops the test here on failure, because the lines below index into parts.
    ASSERT_TRUE(attribute.isValid);
    const BodyStructure& mixed = attribute.structure;
    EXPECT_EQ(describe(mixed), "MIXED[ALTERNATIVE[TEXT/PLAIN, TEXT/HTML INLINE], APPLICATION/PDF ATTACHMENT, "
                               "MESSAGE/RFC822 {TEXT/PLAIN}]");
    // The outer boundary b0, not b1, which belongs to the alternative inside.
    EXPECT_EQ(mixed.parameters, (BodyParameters{{"BOUNDARY", "b0"}}));

    const BodyStructure& text = mixed.parts[0].parts[0];
    EXPECT_EQ(text.kind, BodyStructure::Kind::text);
    EXPECT_EQ(text.parameters, (BodyParameters{{"CHARSET", "UTF-8"}}));
    EXPECT_EQ(text.encoding, "QUOTED-PRINTABLE");
    // The size comes before the line count on the wire: 1234 bytes, then 40 lines.
    EXPECT_EQ(text.size, 1234u);
    EXPECT_EQ(text.lines, 40u);

    const BodyStructure& pdf = mixed.parts[1];
    EXPECT_EQ(pdf.kind, BodyStructure::Kind::basic);
    EXPECT_EQ(pdf.parameters, (BodyParameters{{"NAME", ""}}));
    EXPECT_EQ(pdf.id, "<id1>");
    EXPECT_EQ(pdf.description, "the report");
    ASSERT_TRUE(pdf.disposition);
    // The RFC 2231 pieces stay as they were sent: the parser neither joins FILENAME*0* and
    // FILENAME*1* nor decodes %20.
    EXPECT_EQ(pdf.disposition->parameters,
              (BodyParameters{{"FILENAME*0*", "utf-8''Bericht%20"}, {"FILENAME*1*", "2025.pdf"}}));
    // A language sent as a single string becomes a list of one; the message part below sends a
    // parenthesised list and gives two.
    EXPECT_EQ(pdf.languages, std::vector<std::string>{"EN"});
    EXPECT_FALSE(pdf.md5);

    const BodyStructure& message = mixed.parts[2];
    EXPECT_EQ(message.kind, BodyStructure::Kind::message);
    // The 30 after the enclosed structure counts for the message itself; the 10 inside belongs to
    // the enclosed text part.
    EXPECT_EQ(message.lines, 30u);
    EXPECT_EQ(message.languages, (std::vector<std::string>{"DE", "EN"}));
    EXPECT_EQ(message.location, "loc");
}

TEST(BodyStructure, readsNilInOddPlacesAndTheShortForms) {
    struct Case {
        std::string structure;
        std::string described;
    };
    // describe keeps the case the server sent, hence "text/html inline". The last two cases cover
    // extension data beyond the location, which is skipped, and an encoding sent as a literal
    // instead of a quoted string.
    const Case cases[] = {
        // BODY without extension data, an encoding and size sent as NIL, parameters as NIL.
        {"(\"TEXT\" \"PLAIN\" NIL NIL NIL NIL NIL 3)", "TEXT/PLAIN"},
        {"(\"IMAGE\" \"PNG\" NIL NIL NIL \"BASE64\" 10)", "IMAGE/PNG"},
        {"(\"text\" \"html\" NIL NIL NIL \"7bit\" 10 1 NIL (\"inline\" NIL))", "text/html inline"},
        // A multipart with nothing after its subtype, and one whose parts have no extension data.
        {"((\"TEXT\" \"PLAIN\" NIL NIL NIL \"7BIT\" 1 1)(\"TEXT\" \"HTML\" NIL NIL NIL \"7BIT\" 1 1) "
         "\"ALTERNATIVE\")",
         "ALTERNATIVE[TEXT/PLAIN, TEXT/HTML]"},
        // A message/rfc822 without the enclosed structure is read as a plain part.
        {"(\"MESSAGE\" \"RFC822\" NIL NIL NIL \"7BIT\" 10 NIL)", "MESSAGE/RFC822"},
        {"(\"APPLICATION\" \"OCTET-STREAM\" NIL NIL NIL \"BASE64\" 10 NIL NIL NIL NIL (\"X\" 1) \"more\")",
         "APPLICATION/OCTET-STREAM"},
        {"(\"TEXT\" \"PLAIN\" NIL NIL NIL {4}\r\n7BIT 3 1)", "TEXT/PLAIN"},
    };
    for (const Case& c : cases) {
        BodyStructureAttribute attribute = structureOf(c.structure);
        EXPECT_TRUE(attribute.isValid) << c.structure;
        EXPECT_EQ(describe(attribute.structure), c.described) << c.structure;
    }
}

TEST(BodyStructure, marksMalformedStructuresInvalidAndReadsOn) {
    // The parentheses balance: 100 open, 99 close in the second loop, and the last one closes
    // after "MIXED". The end of the FETCH can therefore still be found, however deep the nesting.
    std::string deep;
    for (int i = 0; i < 100; ++i)
        deep += "(";
    deep += "\"TEXT\" \"PLAIN\" NIL NIL NIL \"7BIT\" 1 1";
    for (int i = 0; i < 99; ++i)
        deep += ")";
    deep += " \"MIXED\")";
    std::string veryDeep(3000, '(');
    veryDeep += std::string(3000, ')');
    // Besides the two deep ones, these are a NIL or empty structure, one that stops after the
    // subtype, a parameter without a value, a size that is a word or a list, a disposition with
    // three elements, and a multipart without a subtype.
    const std::string malformed[] = {
        "NIL",
        "()",
        "(\"TEXT\" \"PLAIN\")",
        "(\"TEXT\" \"PLAIN\" (\"CHARSET\") NIL NIL \"7BIT\" 1 1)",
        "(\"TEXT\" \"PLAIN\" NIL NIL NIL \"7BIT\" many 1)",
        "(\"TEXT\" \"PLAIN\" NIL NIL NIL \"7BIT\" (1) 1)",
        "(\"IMAGE\" \"PNG\" NIL NIL NIL \"BASE64\" 10 NIL (\"A\" NIL \"B\"))",
        "((\"TEXT\" \"PLAIN\" NIL NIL NIL \"7BIT\" 1 1))",
        deep,
        veryDeep,
    };
    // An invalid structure must still be delivered as an attribute, and structureOf checks that
    // the response ends properly after it.
    for (const std::string& structure : malformed)
        EXPECT_FALSE(structureOf(structure).isValid) << structure;
}

TEST(BodyStructure, sameEventsForEverySplit) {
    // Here the UID follows the structure and a tagged line follows the FETCH, so losing the place
    // inside the structure would also show in the later events.
    expectSameForEverySplit(lines({"* 9 FETCH (BODYSTRUCTURE (" + nested + ") UID 3)", "A1 OK"}));
}

} // namespace
} // namespace tolmo::imap::test
