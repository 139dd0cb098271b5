#include "TolmoMIME/HTML/CSSFilter.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <utility>

using namespace tolmo;

namespace {

// Each declaration is judged on its own, read as CSS reads it: strings, comments and escapes can neither
// hide a refused one nor take a kept one with it.
TEST(CSSFilter, judgesEachDeclaration) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"color: red", "color: red"},
        {"COLOR:Red;;margin:0 auto !important;", "COLOR: Red; margin: 0 auto !important"},
        {"background-color: #1f3a5f; background-image: url(javascript:alert(1)); color: #fff",
         "background-color: #1f3a5f; color: #fff"},
        // A string that looks like an opening comment hides nothing.
        {"content:\"/*\";background-image:url(javascript:x);x:\"*/\"", "content: \"/*\"; x: \"*/\""},
        {"content:\"/*\";width:expression(alert(1));x:\"*/\"", "content: \"/*\"; x: \"*/\""},
        {"content:'/*';-moz-binding:url(x.xml#xss);x:'*/'", "content: \"/*\"; x: \"*/\""},
        // A comment splits a word into two, and escapes are read before judging.
        {"width: ex/**/pression(alert(1))", ""}, // judged as a reader without comments sees it
        {"width: \\65 xpression(alert(1)); color: red", "color: red"},
        {"w\\69 dth: e\\78pression(1)", ""},
        {"width: -ms-expression(1); height: expression0(1); color: red", "color: red"},
        {"background: \\75 rl(javascript:alert(1))", ""},
        {"background: url('java\\73 cript:alert(1)')", ""},
        {"behavior: url(x.htc); -ms-behavior: url(y); color: red", "color: red"},
        {"background-image: image-set('https://e.x/a.png' 1x)", ""},
        {"background-image: -webkit-image-set(url(https://e.x/a.png) 1x)", ""},
        // A semicolon inside brackets or a string ends nothing; a bad string or address takes only its own.
        {"font-family: \"a;b\", serif; color: red", "font-family: \"a;b\", serif; color: red"},
        {"color: rgb(1, 2, 3", "color: rgb(1, 2, 3)"},
        {"content: \"broken\n; color: red", "color: red"},
        {"background: url(a b); color: red", "color: red"},
        {"color: red) ; margin: 0", "margin: 0"},
        {"x: {a}; color: red", "color: red"},
        {"no colon; color red; : red; color: red", "color: red"},
        // The message stays in its pane.
        {"position: fixed; top: 0", "top: 0"},
        {"position: STICKY", ""},
        {"position: fixed !important", ""},
        {"position: var(--p)", ""},
        {"position: relative", "position: relative"},
        {"position: absolute !important", "position: absolute !important"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(CSSFilter::declarations(in), out) << in;
}

// Names that only comments keep apart are judged joined, as a reader that drops comments sees them, and
// are written with a blank between them, never with the comment: what is written is what was judged.
TEST(CSSFilter, judgesAndWritesTheSameTokens) {
    const std::pair<std::string, std::string> cases[] = {
        {"width: ex/**/pression(alert(1))", ""},
        {"width: e/**/x/* a */pres/**/sion(1)", ""},
        {"width: EX/**/PRESSION(1); color: red", "color: red"},
        {"background: im/**/age(x)", ""},
        {"background: -web/**/kit-cross-fade(a, b, 50%)", ""},
        {"background: u/**/rl(https://e.x/a.png)", ""},
        {"width: 1/**/expression(1)", ""},
        // Joined names that spell nothing refused are kept, their parts apart.
        {"font-family: my/**/font, serif", "font-family: my font, serif"},
        {"margin: 1px/**/2px", "margin: 1px 2px"},
        {"margin: 1px/**/-2px", "margin: 1px -2px"},
        {"width: ex/**/ pression(1)", "width: ex pression(1)"},
        {"color: re/**/d", "color: re d"},
    };
    for (const auto& [in, out] : cases) {
        std::optional<std::string> kept = CSSFilter::declarations(in);
        ASSERT_TRUE(kept.has_value()) << in;
        EXPECT_EQ(*kept, out) << in;
        EXPECT_EQ(kept->find("/*"), std::string::npos) << in;
    }
    EXPECT_EQ(CSSFilter::styleSheet("p { width: ex/**/pression(1); color: red }", "msg-"),
              "p { color: red }\n");
}

// The filter holds a few hundred bytes per token: a sheet or style past its bound is no sheet at all.
TEST(CSSFilter, refusesASheetTooLargeToFilter) {
    const std::pair<std::string, std::size_t> shapes[] = {
        {"(", CSSFilter::mostTokens + 1},
        {"a ", CSSFilter::mostTokens},
        {"p { color: red } ", CSSFilter::mostTokens / 10},
    };
    for (const auto& [piece, count] : shapes) {
        std::string css;
        for (std::size_t i = 0; i < count; ++i)
            css += piece;
        EXPECT_EQ(CSSFilter::styleSheet(css, "msg-"), std::nullopt) << piece;
        EXPECT_EQ(CSSFilter::declarations(css), std::nullopt) << piece;
    }
    std::string fits;
    for (std::size_t i = 0; i < CSSFilter::mostTokens / 12; ++i)
        fits += "p{color:red}";
    EXPECT_TRUE(CSSFilter::styleSheet(fits, "msg-").has_value());
}

// Addresses are kept when their scheme may load, in the form the browser reads, so a search for remote
// loads in the result finds each of them.
TEST(CSSFilter, writesAddressesAsTheBrowserReadsThem) {
    const std::pair<std::string, std::string> cases[] = {
        {"background: url(https://e.x/a.png)", "background: url(https://e.x/a.png)"},
        {"background: url( \"HTTPS://e.x/a b.png\" ) no-repeat",
         "background: url(https://e.x/a\\20 b.png) no-repeat"},
        {"background: url('  http:\\\\\\\\e.x\\\\a.png')", "background: url(http://e.x/a.png)"},
        {"background: \\75 rl(https://e.x/a.png)", "background: url(https://e.x/a.png)"},
        {"background: url(ht\\74p://e.x/a.png)", "background: url(http://e.x/a.png)"},
        {"background: url(cid:logo@x)", "background: url(cid:logo@x)"},
        {"background: url(data:image/png;base64,AAAA)", "background: url(data:image/png;base64,AAAA)"},
        {"background: url(data:image/svg+xml,x)", ""},
        {"background: url(images/a.png)", "background: url(images/a.png)"},
        {"background: url(https://e.x/a\\).png)", "background: url(https://e.x/a\\29 .png)"},
        {"content: \"</style>\"", "content: \"\\3c /style>\""},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(CSSFilter::declarations(in), out) << in;
}

// Style sheets keep their rules with the kept declarations; nothing may import, reach the page around the
// message or break out of the style element.
TEST(CSSFilter, keepsStyleSheetRulesThatStayInsideTheMessage) {
    const std::pair<std::string, std::string> cases[] = {
        {".hero h1 { color: #fff; behavior: url(x) }", ".hero h1 { color: #fff }\n"},
        {"p.MsoNormal, li.MsoNormal { margin: 0cm }", "p.MsoNormal, li.MsoNormal { margin: 0cm }\n"},
        {"#bodyTable td { padding: 0 }", "#msg-bodyTable td { padding: 0 }\n"},
        {"body, #bodyTable { margin: 0 }", "#msg-bodyTable { margin: 0 }\n"},
        {"html, BODY, :root, head meta, * { margin: 0 }", ""},
        {"*:not(p) { margin: 0 } :is(body) p { x: y } :is(.a) p { x: y }", ":is(.a) p { x: y }\n"},
        {".outer * { margin: 0 } [dir] { margin: 0 }", ".outer * { margin: 0 }\n"},
        {".body { color: red } a:root { color: red }", ".body { color: red }\n"},
        {"@import url(https://e.x/a.css); @import 'b.css'; p { color: red }", "p { color: red }\n"},
        {"@\\69mport 'https://e.x/a.css'; p { color: red }", "p { color: red }\n"},
        {"@media only screen and (max-width: 480px) { .w { width: 100% !important } body { x: y } }",
         "@media only screen and (max-width: 480px) {\n.w { width: 100% !important }\n}\n"},
        {"@media url(x) { p { color: red } }", ""},
        {"@font-face { font-family: F; src: url(https://e.x/f.woff) format(\"woff\") }",
         "@font-face { font-family: F; src: url(https://e.x/f.woff) format(\"woff\") }\n"},
        {"@keyframes pulse { from { opacity: 0 } 50% { opacity: 1 } }",
         "@keyframes pulse {\nfrom { opacity: 0 }\n50% { opacity: 1 }\n}\n"},
        {"@page { margin: 0 } @namespace x url(y); @charset \"utf-8\"; p { color: red }",
         "p { color: red }\n"},
        // A stray closing brace ends nothing early: the rule after it is judged like any other.
        {"p { color: red; } } body { behavior: url(x.htc) } .a { color: blue }",
         "p { color: red }\n.a { color: blue }\n"},
        {"p { content: \"</style><script>\" }", "p { content: \"\\3c /style>\\3c script>\" }\n"},
        {"<!-- p { color: red } -->", "p { color: red }\n"},
        {"p { color: red", "p { color: red }\n"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(CSSFilter::styleSheet(in, "msg-"), out) << in;
}

// Rules nested deeper than any real sheet goes are dropped, and the time stays linear in the input.
TEST(CSSFilter, boundsNestedRules) {
    std::string deep;
    for (int i = 0; i < 30000; ++i)
        deep += "@media screen { ";
    deep += "p { color: red }";
    EXPECT_EQ(CSSFilter::styleSheet(deep, "msg-"), "");
    // Deeper still, the sheet holds more tokens than the filter takes.
    std::string deeper;
    for (int i = 0; i < 100000; ++i)
        deeper += "@media screen { ";
    EXPECT_EQ(CSSFilter::styleSheet(deeper + "p { color: red }", "msg-"), std::nullopt);
    std::string shallow = "@media screen { @media print { p { color: red } } }";
    EXPECT_EQ(CSSFilter::styleSheet(shallow, "msg-"),
              "@media screen {\n@media print {\np { color: red }\n}\n}\n");
}

} // namespace
