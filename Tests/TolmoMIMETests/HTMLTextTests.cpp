#include "TolmoMIME/HTMLText.h"

#include <gtest/gtest.h>

using namespace tolmo;

namespace {

TEST(HTMLTextPlainText, hidesElementsTurnsTagsIntoSpacesAndDecodesReferences) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"<p>Hi</p>", " Hi "},
        {"<head><title>T</title></head>body", " body"},
        {"<HEAD>x</head>y", " y"},
        {"<header>top</header>rest</head>z", " z"}, // "<header" opens a head element
        {"<style>p{}</style>a<script>x()</script>b", " a b"},
        {"<style>p { color: red }", " p { color: red }"}, // unclosed: only the tag goes
        {"<script>x</script >y", " x y"},                 // no blank in the end tag
        {"a<!-- note -->b", "a b"},
        {"&lt;b&gt;", "<b>"},
        {"&amp;lt;", "&lt;"},
        {"&AMP;", "&"},
        {"&#60;", "<"},
        {"&#39;&apos;&quot;", "''\""},
        {"&#1114111;", "\xF4\x8F\xBF\xBF"},
        {"a&nbsp;b", "a b"},
        {"  keep\n\twhitespace ", "  keep\n\twhitespace "},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(HTMLText::plainText(in), out) << in;
}

// Every reference HTML defines, through its one table of names and its numeric rules.
TEST(HTMLTextPlainText, decodesEveryCharacterReference) {
    const std::pair<std::string, std::string> cases[] = {
        {"&copy; &eacute;&Eacute; &hellip;&mdash;&euro;", "© éÉ …—€"},
        {"&rsquo;&ldquo;&rdquo;&laquo;&raquo;&trade;&reg;&deg;", "’“”«»™®°"},
        {"&nbsp;&ensp;&zwnj;", " \xE2\x80\x82\xE2\x80\x8C"},
        {"&NotEqualTilde;", "\xE2\x89\x82\xCC\xB8"}, // two code points
        {"&#x41;&#X42;&#x1F600;&#233;", "AB😀é"},
        {"&#x00e9;", "é"},
        {"&#150;&#x93;&#x94;", "–“”"}, // 0x80 to 0x9F mean Windows-1252
        {"&#0;&#55296;&#xD800;&#99999999999;&#x110000;",
         "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"&Copy; &nosuch; &#xZZ; &#12a;", "&Copy; &nosuch; &#xZZ; &#12a;"}, // unknown or malformed stay
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(HTMLText::plainText(in), out) << in;
}

TEST(HTMLTextPlainText, dropsCommentsWhole) {
    const std::pair<std::string, std::string> cases[] = {
        {"a<!-- x > y -->b", "a b"},
        {"a<!--[if mso]><table><tr><td>Outlook only</td></tr></table><![endif]-->b", "a b"},
        {"<!--[if !mso]><!-->shown<!--<![endif]-->", " shown "},
        {"<style><!-- p { color: red } --></style>text", " text"},
        {"<!-- one --><p>kept</p><!-- two -->", "  kept  "},
        {"a<!-- unclosed > rest", "a "}, // without "-->" it runs to the end
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(HTMLText::plainText(in), out) << in;
}

// A comment or tag still open at the end of the input is markup, as the HTML tokenizer reads it; a "<"
// that opens nothing stays text.
TEST(HTMLTextPlainText, readsMarkupLeftOpenAtTheEndAsMarkup) {
    const std::pair<std::string, std::string> cases[] = {
        {"<p>visible</p><!-- hidden", " visible  "},
        {"<p>visible</p><style<style", " visible  "},
        {"<p>visible</p><img src=x alt='hidden", " visible  "},
        {"visible</p", "visible "},
        {"visible<!doctype", "visible "},
        {"visible<?xml", "visible "},
        {"a < b", "a < b"},
        {"x <3 y", "x <3 y"},
        {"a < b <i>c", "a  c"}, // closed by the ">" of the tag after it, as before
        {"1 < 2 <em", "1 < 2  "},
        {"<", "<"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(HTMLText::plainText(in), out) << in;
}

TEST(HTMLTextPlainPart, givesReadableLines) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"<strong>x</strong>y", "xy"},
        {"<a href=\"x\">link</a>ed", "linked"},
        {"one<br>two<BR/>three<br />four", "one\ntwo\nthree\nfour"},
        {"<ul><li>a</li><li>b</li></ul>after", "- a\n- b\nafter"},
        {"<p>one</p><p>two</p>", "one\ntwo"},
        {"<h1>T</h1><div>d</div>", "T\nd"},
        {"a<br><br><br><br>b", "a\n\nb"},
        {"text<br><br>", "text"},
        {"<img src=x>x<ul>y", "x y"},
        {"<link rel=x>", "-"},
        {"<head><link rel=x></head>body", "body"},
        {"a \r\n b", "a \r\n b"},
        {"  lots    of   spaces  ", "lots of spaces"},
        {"tab\tstays", "tab\tstays"},
        {"<table><tr><td>a</td><td>b</td></tr><tr><td>c</td></tr></table>", "a b\nc"},
        {"<blockquote>q</blockquote>r", "q\nr"},
        {"x &amp; y", "x & y"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(HTMLText::plainPart(in), out) << in;
}

TEST(HTMLText, aRuleThatHitsItsLimitLeavesTheRestOfTheTextAsItWas) {
    // Every "<li" start scans to the end looking for ">": quadratic, so the search hits its time limit.
    std::string hostile = "<p>x</p>";
    for (int i = 0; i < 60000; ++i)
        hostile += "<li";
    std::string out = HTMLText::plainPart(hostile);
    EXPECT_EQ(out, "x"); // the tag left open at the end is markup
}

} // namespace
