/*
 * Checks two parsers: one cuts a header block into ordered name and value pairs, the other reads
 * one field body into a value and a map of parameters. Apart from the lookup test, the tests walk
 * a table of inputs and expected results, build a fresh object for each row and print the input on
 * a mismatch. ContentType is entered two ways: its constructor takes a value of any form, such as
 * "attachment", while mediaType puts a default in place of a value that is no type/subtype. The
 * tests share no state, so their order is free.
 */
#include "TolmoMIME/ContentType.h"
#include "TolmoMIME/MIMEHeaders.h"

#include <gtest/gtest.h>

using namespace tolmo;

namespace {

using Fields = std::vector<MIMEHeaders::Field>;

TEST(MIMEHeaders, unfoldsTrimsAndKeepsOrder) {
    // A line that starts with a blank continues the field before it, and the fold with the blanks
    // around it becomes one space. A continuation of blanks alone still adds that space, hence
    // "one ". With no field before it, such a line starts one. The name ends at the first colon,
    // so "10:30:00" stays whole, and a line without a colon is dropped.
    const std::pair<std::string, Fields> cases[] = {
        {"Subject: Hello\r\nFrom: a@x", {{"Subject", "Hello"}, {"From", "a@x"}}},
        {"Subject: one\r\n\ttwo", {{"Subject", "one two"}}},
        {"Subject: one\n   two  \n three", {{"Subject", "one two three"}}},
        {"Subject: one\r\n \r\nX: y", {{"Subject", "one "}, {"X", "y"}}},
        {" Leading: blank", {{"Leading", "blank"}}},
        {"No colon here\nA: b", {{"A", "b"}}},
        {": empty name", {{"", "empty name"}}},
        {"Time: 10:30:00", {{"Time", "10:30:00"}}},
        {"A: 1\rB: 2\r\nC: 3\nD: 4", {{"A", "1"}, {"B", "2"}, {"C", "3"}, {"D", "4"}}},
        {"Subject:\xC2\xA0 nbsp trimmed \xE3\x80\x80", {{"Subject", "nbsp trimmed"}}},
        {"Dup: first\ndup: second", {{"Dup", "first"}, {"dup", "second"}}},
        {"", {}},
    };
    for (const auto& [block, fields] : cases)
        EXPECT_EQ(MIMEHeaders(block).fields, fields) << block;
}

// Only LF, CR LF and a lone CR end a field: any other character Unicode counts as a line break would let
// a subject carry a forged field.
TEST(MIMEHeaders, endsFieldsOnlyAtLineBreaks) {
    // The literals are split because a \x escape takes in every hex digit that follows: "\xA8"
    // joined to "From" would be read as the escape \xA8F. The separators tried are U+2028, U+0085,
    // U+2029, vertical tab and form feed, and all of them must stay inside the Subject value.
    const std::pair<std::string, Fields> cases[] = {
        {"Subject: Invoice\xE2\x80\xA8"
         "From: ceo@bank.example\r\nFrom: real@sender.example",
         {{"Subject", "Invoice\xE2\x80\xA8"
                      "From: ceo@bank.example"},
          {"From", "real@sender.example"}}},
        {"Subject: a\xC2\x85"
         "From: b\xE2\x80\xA9"
         "To: c\x0B"
         "Cc: d\x0C"
         "X: e",
         {{"Subject", "a\xC2\x85"
                      "From: b\xE2\x80\xA9"
                      "To: c\x0B"
                      "Cc: d\x0C"
                      "X: e"}}},
        // Windows-1252 "…" is 0x85: text of the field, not the end of it.
        {"Subject: Wait\x85 what\nFrom: a@x", {{"Subject", "Wait\xE2\x80\xA6 what"}, {"From", "a@x"}}},
    };
    for (const auto& [block, fields] : cases)
        EXPECT_EQ(MIMEHeaders(block).fields, fields) << block;
}

// Each field is judged on its own: 8-bit bytes that aren't UTF-8 read as Windows-1252 in their field only.
TEST(MIMEHeaders, readsEachFieldInItsOwnCharset) {
    // The valid UTF-8 in From and Subject must survive the lone 0xE9 in X-Mailer; one choice of
    // charset for the whole block would garble one or the other. Bytes 0x93, 0x94 and 0x80 tell
    // Windows-1252 from Latin-1, where they are control characters.
    const std::pair<std::string, Fields> judged[] = {
        {"From: J\xC3\xB6rg <j@x>\nX-Mailer: Caf\xE9 Mail\nSubject: Gr\xC3\xBC\xC3\x9F"
         "e",
         {{"From", "Jörg <j@x>"}, {"X-Mailer", "Café Mail"}, {"Subject", "Grüße"}}},
        {"Subject: \x93quoted\x94 \x80 5", {{"Subject", "“quoted” € 5"}}},
        {"Subject: caf\xE9 \xA0", {{"Subject", "café"}}}, // a no-break space is trimmed as a blank
    };
    for (const auto& [block, fields] : judged)
        EXPECT_EQ(MIMEHeaders(block).fields, fields) << block;
}

TEST(MIMEHeaders, looksUpTheFirstFieldWithoutRegardToCase) {
    MIMEHeaders headers(
        "Content-Type: text/html\nSubject: =?utf-8?Q?Gr=C3=BC=C3=9Fe?=\ncontent-type: text/plain");
    // The later "content-type: text/plain" must not win, though it matches this spelling exactly.
    EXPECT_EQ(headers["content-type"], "text/html");
    EXPECT_EQ(headers["CONTENT-TYPE"], "text/html");
    // The subscript returns the encoded word as it was written; only decoded() turns it into text.
    EXPECT_EQ(headers["Subject"], "=?utf-8?Q?Gr=C3=BC=C3=9Fe?=");
    EXPECT_EQ(headers.decoded("subject"), "Grüße");
    EXPECT_FALSE(headers["Missing"].has_value());
    EXPECT_FALSE(headers.decoded("Missing").has_value());
}

struct ContentTypeCase {
    // No value stands for a message without the field, which is a different input from an empty
    // field.
    std::optional<std::string> field;
    std::string value;
    std::map<std::string, std::string> parameters;
};

TEST(ContentType, readsValueAndParameters) {
    // The value and the parameter names are lowercased, while parameter values keep their case. A
    // semicolon inside quotes doesn't end a parameter, and \" becomes a plain quote while a double
    // backslash stays double. A parameter without "=" is dropped, and of two with one name the
    // last wins: a=1; a=2 gives "2".
    const ContentTypeCase cases[] = {
        {std::nullopt, "text/plain", {}},
        {"", "text/plain", {}},
        {"; charset=utf-8", "text/plain", {{"charset", "utf-8"}}},
        {" Text/HTML ; Charset=\"UTF-8\"", "text/html", {{"charset", "UTF-8"}}},
        {"multipart/mixed; boundary=\"a;b\"", "multipart/mixed", {{"boundary", "a;b"}}},
        {"text/plain; name=\"two  blanks\"", "text/plain", {{"name", "two  blanks"}}},
        {"text/plain; name=\"say \\\"hi\\\" \\\\ ok\"", "text/plain", {{"name", "say \"hi\" \\\\ ok"}}},
        {"multipart/mixed; boundary=abc==def", "multipart/mixed", {{"boundary", "abc==def"}}},
        {"text/plain; flowed; a=1; a=2", "text/plain", {{"a", "2"}}},
        {"text/plain; name=\"", "text/plain", {{"name", "\""}}},
        {"attachment; filename=x.txt", "attachment", {{"filename", "x.txt"}}},
    };
    for (const ContentTypeCase& c : cases) {
        ContentType parsed(c.field ? std::optional<std::string_view>(*c.field) : std::nullopt);
        EXPECT_EQ(parsed.value, c.value) << c.field.value_or("(none)");
        EXPECT_EQ(parsed.parameters, c.parameters) << c.field.value_or("(none)");
    }
}

TEST(ContentType, joinsAndDecodesExtendedParameters) {
    // The extended form is charset'language'text with percent escapes: %DF in iso-8859-1 is "ß".
    // Numbered pieces are joined by index, not by position, so *1 before *0 still gives "a long
    // part.txt". The charset stands in the first piece only and holds for the later ones. An
    // extended value beats a plain one of the same name.
    const std::pair<std::string, std::string> cases[] = {
        {"attachment; filename*=utf-8''%E6%97%A5%E6%9C%AC.pdf", "日本.pdf"},
        {"attachment; filename*=iso-8859-1'de'Stra%DFe.txt", "Straße.txt"},
        {"attachment; filename*1=\"part.txt\"; filename*0=\"a long \"", "a long part.txt"},
        {"attachment; filename*0*=utf-8''%C3%A9t; filename*1*=%C3%A9.txt", "été.txt"},
        {"attachment; filename=plain.txt; filename*=utf-8''ext%C3%A9.txt", "exté.txt"},
        {"attachment; filename*=utf-8''100%.txt", "100%.txt"}, // a bare "%" decodes nothing
        {"attachment; filename*=''%41", "A"},                  // empty charset name
        {"attachment; filename*=koi8-r''%F0%D2%C9%D7%C5%D4", "Привет"},
        {"attachment; filename*0=a; filename*0=b", "ab"}, // equal indexes keep their order
        {"attachment; filename*99999999999999=x", "x"},   // index too big reads as 0
    };
    for (const auto& [field, filename] : cases) {
        // The braces matter: with parentheses this line would declare a function that takes a
        // string_view named field.
        ContentType parsed{std::string_view(field)};
        // The map's subscript inserts an empty string for a missing key, so a lost parameter shows
        // up as a mismatch, not as a crash.
        EXPECT_EQ(parsed.parameters["filename"], filename) << field;
    }
}

// RFC 2045 §5.2: a Content-Type that is no type/subtype reads as text/plain, its parameters kept.
TEST(ContentType, readsAMediaTypeOrTheDefault) {
    // Blanks around the slash and comments in parentheses are removed before the value is judged,
    // so "Text (the kind) /(of) HTML (page)" is text/html. Only the value gives way to the
    // default: "text; charset=koi8-r" keeps its charset.
    const std::tuple<std::optional<std::string>, std::string, std::map<std::string, std::string>> cases[] = {
        {std::nullopt, "text/plain", {}},
        {"text", "text/plain", {}},
        {"x-sun-attachment", "text/plain", {}},
        {"<html>", "text/plain", {}},
        {"text/plain/extra", "text/plain", {}},
        {"text/", "text/plain", {}},
        {"t\xC3\xABxt/html", "text/plain", {}},
        {"text; charset=koi8-r", "text/plain", {{"charset", "koi8-r"}}},
        {"text / html", "text/html", {}},
        {"Text (the kind) /(of) HTML (page); charset=utf-8", "text/html", {{"charset", "utf-8"}}},
        {"image/png (a picture)", "image/png", {}},
        {"application/vnd.ms-excel", "application/vnd.ms-excel", {}},
    };
    for (const auto& [field, value, parameters] : cases) {
        ContentType parsed =
            ContentType::mediaType(field ? std::optional<std::string_view>(*field) : std::nullopt);
        EXPECT_EQ(parsed.value, value) << field.value_or("(none)");
        EXPECT_EQ(parsed.parameters, parameters) << field.value_or("(none)");
    }
    // The second argument replaces the text/plain default, both for a missing field and for one
    // that is no media type.
    EXPECT_EQ(ContentType::mediaType(std::nullopt, "message/rfc822").value, "message/rfc822");
    EXPECT_EQ(ContentType::mediaType("bogus", "message/rfc822").value, "message/rfc822");
    // The constructor removes comments too but asks for no slash, so "attachment" stays as it is.
    EXPECT_EQ(ContentType(std::string_view("attachment (comment); filename=a")).value, "attachment");
}

// The value is the leading type "/" subtype; what follows it without a ";" is a parameter or nothing.
TEST(ContentType, readsTheLeadingMediaTypeOfAValueWithoutItsSemicolon) {
    // Parameters are picked up without a semicolon only after a full type/subtype: "text name=a"
    // gives the default and no parameters. Where a name comes both before and after the first
    // semicolon, the later one wins, so "b.pdf" replaces "a.pdf".
    const std::tuple<std::string, std::string, std::map<std::string, std::string>> cases[] = {
        {"application/pdf name=\"a.pdf\"", "application/pdf", {{"name", "a.pdf"}}},
        {"text/html charset=utf-8; format=flowed", "text/html", {{"charset", "utf-8"}, {"format", "flowed"}}},
        {"application/pdf name=\"a.pdf\"; name=\"b.pdf\"", "application/pdf", {{"name", "b.pdf"}}},
        {"image/png garbage", "image/png", {}},
        {"image/png, image/gif", "image/png", {}},
        {"text/plain/extra", "text/plain", {}},
        {"TEXT / HTML (page) charset=\"x\"", "text/html", {{"charset", "x"}}},
        {"text", "text/plain", {}},
        {"<html>", "text/plain", {}},
        {"x-sun-attachment", "text/plain", {}},
        {"text name=a", "text/plain", {}},
        {"/html", "text/plain", {}},
    };
    for (const auto& [field, value, parameters] : cases) {
        ContentType parsed = ContentType::mediaType(std::string_view(field));
        EXPECT_EQ(parsed.value, value) << field;
        EXPECT_EQ(parsed.parameters, parameters) << field;
    }
}

TEST(ContentType, cutsTypeAndSubtypeAtSlashes) {
    // Empty pieces between slashes are skipped, so "/x" has type "x" and "multipart//mixed" has
    // subtype "mixed". A third piece is ignored, and a missing one reads as an empty string.
    const std::tuple<std::string, std::string, std::string> cases[] = {
        {"text/html", "text", "html"},
        {"multipart//mixed", "multipart", "mixed"},
        {"a/b/c", "a", "b"},
        {"text", "text", ""},
        {"/x", "x", ""},
        {"//", "", ""},
    };
    for (const auto& [field, type, subtype] : cases) {
        ContentType parsed{std::string_view(field)};
        EXPECT_EQ(parsed.type(), type) << field;
        EXPECT_EQ(parsed.subtype(), subtype) << field;
    }
}

} // namespace
