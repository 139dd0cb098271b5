/*
 * Feeds HTML strings and two fixture mails to HTMLSanitizer::strippingActiveContent and judges the
 * HTML it returns. Small inputs are compared with the exact expected output, while larger ones are
 * searched for pieces that must stay or must be gone. Many outputs are also read again by
 * activeContent, which returns a list of the problems it finds, so an empty list is a pass. That
 * checker has a test of its own, since a checker that missed things would let the sanitizer tests
 * pass for nothing. The size tests take their limits from HTMLPrepass and HTMLSanitizer by name,
 * so they follow a change of those constants.
 */
#include "ActiveContent.h"
#include "MIMETestSupport.h"
#include "TolmoMIME/HTML/HTMLPrepass.h"
#include "TolmoMIME/HTML/RemoteContent.h"
#include "TolmoMIME/HTMLSanitizer.h"
#include "TolmoShared/ASCIICase.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <pthread.h>
#include <string>
#include <vector>

using namespace tolmo;

namespace {

// Whatever the vector, nothing of it may reach a page that runs scripts.
TEST(HTMLSanitizer, noKnownScriptVectorSurvives) {
    const std::string vectors[] = {
        "<script>alert(1)</script>",
        "<SCRIPT SRC=//evil/x.js></SCRIPT>",
        "<scr<script>ipt>alert(1)</script>",
        "<img src=x onerror=alert(1)>",
        "<img src=x onerror =alert(1)>",
        "<img/src=x/onerror=alert(1)>",
        "<svg/onload=alert(1)>",
        "<svg><script>alert(1)</script></svg>",
        "<svg><a xlink:href=\"javascript:alert(1)\"><text>x</text></a></svg>",
        "<math><maction actiontype=statusline xlink:href=javascript:alert(1)>x</maction></math>",
        "<body onload=alert(1)>",
        "<div onmouseover=\"alert(1)\">x</div>",
        "<a href=\"javascript:alert(1)\">x</a>",
        "<a href=\"JaVaScRiPt:alert(1)\">x</a>",
        "<a href=\"&#106;&#97;&#118;&#97;&#115;&#99;&#114;&#105;&#112;&#116;&#58;alert(1)\">x</a>",
        "<a href=\"&#x6A;avascript:alert(1)\">x</a>",
        "<a href=\"jav&#x09;ascript:alert(1)\">x</a>",
        "<a href=\"jav\nascript:alert(1)\">x</a>",
        "<a href=\" \x01javascript:alert(1)\">x</a>",
        "<a href=\"vbscript:msgbox(1)\">x</a>",
        "<a href=\"data:text/html;base64,PHNjcmlwdD5hbGVydCgxKTwvc2NyaXB0Pg==\">x</a>",
        "<img src=\"data:image/svg+xml,<svg onload=alert(1)>\">",
        "<iframe srcdoc=\"<script>alert(1)</script>\"></iframe>",
        "<iframe src=\"javascript:alert(1)\"></iframe>",
        "<frameset><frame src=\"javascript:alert(1)\"></frameset>",
        "<object data=\"javascript:alert(1)\"></object>",
        "<embed src=\"javascript:alert(1)\">",
        "<applet code=x></applet>",
        "<meta http-equiv=\"refresh\" content=\"0;url=javascript:alert(1)\">",
        "<base href=\"javascript:alert(1)//\">",
        "<link rel=stylesheet href=\"javascript:alert(1)\">",
        "<style>@import 'javascript:alert(1)';</style>",
        "<div style=\"width: expression(alert(1))\">x</div>",
        "<div style=\"width: ex/**/pression(alert(1))\">x</div>",
        "<div style=\"background:url(javascript:alert(1))\">x</div>",
        "<div style=\"behavior: url(x.htc)\">x</div>",
        "<div style=\"-moz-binding: url(x.xml#xss)\">x</div>",
        "<form action=\"javascript:alert(1)\"><button>x</button></form>",
        "<form><button formaction=\"javascript:alert(1)\">x</button></form>",
        "<input type=image formaction=javascript:alert(1) src=x>",
        "<isindex action=javascript:alert(1) type=image>",
        "<details open ontoggle=alert(1)>",
        "<video><source onerror=alert(1)></video>",
        "<template><script>alert(1)</script></template>",
        "<noscript><p title=\"</noscript><img src=x onerror=alert(1)>\"></noscript>",
        "<!--<script>alert(1)</script>-->",
        "<![CDATA[<script>alert(1)</script>]]>",
        "<table background=\"javascript:alert(1)\"><tr><td>x</td></tr></table>",
        "<blockquote cite=\"javascript:alert(1)\">x</blockquote>",
        "<a href=\"java\0script:alert(1)\">x</a>",
        "<xmp><script>alert(1)</script></xmp>",
        "<plaintext><script>alert(1)</script>",
        "<p style='content:\"/*\";background-image:url(javascript:alert(1));x:\"*/\"'>x</p>",
        "<p style='content:\"/*\";width:expression(alert(1));x:\"*/\"'>x</p>",
        "<p style='content:\"/*\";-moz-binding:url(x.xml#xss);x:\"*/\"'>x</p>",
        "<p style=\"width: \\65 xpression(alert(1))\">x</p>",
        "<p style=\"background: \\75 rl(javascript:alert(1))\">x</p>",
        "<p style=\"background: url('java\\73 cript:alert(1)')\">x</p>",
        "<p style=\"background-image: image-set('javascript:alert(1)' 1x)\">x</p>",
        "<style>p { color: red } </style><script>alert(1)</script>",
        "<style>p { content: \"</style><script>alert(1)</script>\" }</style>",
        "<style>@import url(https://e.x/a.css); p { x: expression(alert(1)) }</style>",
        "<style>@\\69mport 'https://e.x/a.css';</style>",
        "<style>p { color: red; } } body { behavior: url(x.htc) }</style>",
        "<!--><script>alert(1)</script>-->",
        "<!-- --!><script>alert(1)</script>",
        "<div \"><script>alert(1)</script>",
        "<script><!--<script></script><img src=x onerror=alert(1)></script>",
        "<img src=\"  JAVASCRIPT:alert(1)\">",
        "<a href=\"java\tscript:alert(1)\">x</a>",
        "<body background=\"javascript:alert(1)\" style=\"behavior: url(x.htc)\">x</body>",
        "<picture><source srcset=\"javascript:alert(1)\"><img src=x onerror=alert(1)></picture>",
        "<button formaction=\"javascript:alert(1)\" onclick=alert(1)>x</button>",
    };
    for (const std::string& vector : vectors) {
        std::string out = HTMLSanitizer::strippingActiveContent(vector);
        // Tests share one assertion for all vectors, so the trace adds the input and its output to
        // a failure message.
        SCOPED_TRACE(vector + "  =>  " + out);
        EXPECT_EQ(tolmo::testing::activeContent(out), std::vector<std::string>());
        // The second check knows nothing of HTML: it looks for plain substrings in any letter
        // case. It catches a refused word that activeContent might read as harmless, and it passes
        // escaped text, because `<script` kept as text is written `&lt;script`.
        std::string lowered = ASCIICase::lowercased(out);
        for (std::string_view word : {"<script", "expression", "srcdoc", "binding", "behavior", "<svg",
                                      "<math", "<iframe", "<form", "<link", "@import"})
            EXPECT_EQ(lowered.find(word), std::string::npos) << word;
    }
}

// Cases are compared as whole strings, so the form of the output counts too: attributes in double
// quotes, names in lower case, and the end tags and `tbody` that an HTML parser supplies.
TEST(HTMLSanitizer, keepsOrdinaryMailHTML) {
    // What happens to a refused address depends on where it stands. A link keeps its place with
    // `href="#"`, while an image loses its `src` and keeps its `alt`. The same `data:image/png`
    // address is accepted on an image and refused on a link. A dropped element usually leaves its
    // text behind, so removing the input from `text <input value=x> more` leaves two blanks. A
    // `media` value that is accepted becomes an `@media` block around the rules, and one that is
    // refused takes its sheet with it.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"<p>Hello <b>world</b></p>", "<p>Hello <b>world</b></p>"},
        {"<a HREF='javascript:alert(1)'>x</a>", "<a href=\"#\">x</a>"},
        {"<a href=\"https://example.com/?a=1&amp;b=2\" title=t>x</a>",
         "<a href=\"https://example.com/?a=1&amp;b=2\" title=\"t\">x</a>"},
        {"<a href=\"mailto:ann@example.com\">mail</a>", "<a href=\"mailto:ann@example.com\">mail</a>"},
        {"<img src=\"cid:logo@x\" alt=\"Logo\" width=10>",
         "<img src=\"cid:logo@x\" alt=\"Logo\" width=\"10\">"},
        {"<img src=\"data:image/png;base64,AAAA\" alt=x>",
         "<img src=\"data:image/png;base64,AAAA\" alt=\"x\">"},
        {"<img src=\"data:image/svg+xml;base64,AAAA\" alt=x>", "<img alt=\"x\">"},
        {"<a href=\"data:image/png;base64,AAAA\">x</a>", "<a href=\"#\">x</a>"},
        {"<a href=\"tel:+441234567890\">call</a>", "<a href=\"tel:+441234567890\">call</a>"},
        {"<table border=1><tr><td style=\"color: red\">c</td></tr></table>",
         "<table border=\"1\"><tbody><tr><td style=\"color: red\">c</td></tr></tbody></table>"},
        {"<html><head><title>T</title><style>p{}</style></head><body><p>x</p></body></html>", "<p>x</p>"},
        {"<p role=note aria-label=\"Greeting\" aria-hidden=true>hi</p>",
         "<p role=\"note\" aria-label=\"Greeting\" aria-hidden=\"true\">hi</p>"},
        {"<button type=button onclick=go()>Keep me posted</button>", "Keep me posted"},
        {"<picture><source srcset=\"https://e.x/a.webp\"><img src=\"https://e.x/a.jpg\" alt=a></picture>",
         "<img src=\"https://e.x/a.jpg\" alt=\"a\">"},
        {"<isindex prompt=\"Search\">after", "after"},
        {"<isindex>after", "after"},
        {"<custom-tag>kept text</custom-tag>", "kept text"},
        {"<form>text <input value=x> more</form>", "text  more"},
        {"a &lt; b &amp; c", "a &lt; b &amp; c"},
        {"x&nbsp;y", "x&nbsp;y"},
        {"<p>unclosed", "<p>unclosed</p>"},
        {"<div>x</script>y</div>", "<div>xy</div>"},
        {"once = 5", "once = 5"},
        {"<br><hr>", "<br><hr>"},
        {"<blockquote type=cite cite=\"https://e.x/\">q</blockquote>",
         "<blockquote type=\"cite\" cite=\"https://e.x/\">q</blockquote>"},
        {"<style media=print>.screen { display: none }</style><style media=\"url(x)\">p { color: red "
         "}</style>",
         "<style>@media print {\n.screen { display: none }\n}\n</style>"},
        {"<xmp><b>bold</b> & more</xmp>", "<pre>&lt;b&gt;bold&lt;/b&gt; &amp; more</pre>"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(HTMLSanitizer::strippingActiveContent(in), out) << in;
}

bool has(const std::string& html, std::string_view piece) {
    return html.find(piece) != std::string::npos;
}

// A newsletter keeps its classes, tables, inline styles and hero; what could run, import or escape the
// pane goes, and every remote load is left in sight for the pane to block.
TEST(HTMLSanitizer, keepsTheLookOfANewsletter) {
    std::string out = HTMLSanitizer::strippingActiveContent(tolmo::testing::fixture("html/newsletter.html"));
    // The pieces are written as the sanitizer writes them, not as the fixture does. The prefix in
    // `#msg-bodyTable` must appear both in the rule and in the table's `id`, or the rule would no
    // longer match the table.
    for (std::string_view kept :
         {".hero h1 { color: #ffffff; font-size: 32px; line-height: 1.2 }",
          "@media only screen and (max-width: 480px) {\n.wrapper { width: 100% !important }",
          "#msg-bodyTable { margin: 0; padding: 0; width: 100% !important }",
          "<div style=\"background-color: #f4f1ea; color: #222222; margin: 0; padding: 0\">",
          "<td class=\"hero\" style=\"background-color: #1f3a5f; background-image: "
          "url(https://img.harbourbooks.example/hero.jpg); padding: 40px\">",
          "<table id=\"msg-bodyTable\" width=\"100%\" cellpadding=\"0\" cellspacing=\"0\" "
          "role=\"presentation\">",
          "<a href=\"#msg-picks\">our picks</a>", "<h2 id=\"msg-picks\">Our picks</h2>",
          "<a href=\"tel:+441234567890\">", "<img src=\"https://img.harbourbooks.example/cover2.jpg\"",
          "<img src=\"data:image/png;base64,", "Keep me posted", "aria-label=\"Footer\"",
          "<img src=\"https://t.harbourbooks.example/open.gif?id=123\""})
        EXPECT_TRUE(has(out, kept)) << kept << "\n" << out;
    // These words are searched for in the entire output, not only in tags and styles. Text added
    // to the fixture must therefore avoid them, and a kept `background-position` would fail the
    // check for `position`.
    for (std::string_view gone :
         {"@import", "behavior", "position", "<script", "onclick", "srcset", "<button", "<body", "body,"})
        EXPECT_FALSE(has(out, gone)) << gone;
    EXPECT_EQ(tolmo::testing::activeContent(out), std::vector<std::string>());
    // The kept hero, cover and tracking images still point at servers, so the sanitizer's output
    // must be recognised as holding remote content.
    EXPECT_TRUE(RemoteContent::isReferenced(out));
}

// A reply keeps the word processor's classes and the quoted mail's borders, fonts, table and inline image.
TEST(HTMLSanitizer, keepsTheLookOfAReplyQuotingEarlierMail) {
    std::string out = HTMLSanitizer::strippingActiveContent(tolmo::testing::fixture("html/reply.html"));
    for (std::string_view kept :
         {"p.MsoNormal, li.MsoNormal, div.MsoNormal { margin: 0cm; font-size: 11.0pt; font-family: "
          "\"Calibri\", sans-serif }",
          "a:link, span.MsoHyperlink { color: #0563C1; text-decoration: underline }",
          "<blockquote type=\"cite\" style=\"margin: 0 0 0 .8ex; border-left: 1px #ccc solid; padding-left: "
          "1ex\">",
          "<blockquote class=\"gmail_quote\" style=\"margin: 0px 0px 0px 0.8ex; border-left: 1px solid "
          "rgb(204,204,204); padding-left: 1ex\">",
          "<font color=\"#888888\">I am away on Wednesday.</font>", "<u>Wednesday at 10</u>",
          "<table border=\"1\" cellpadding=\"4\" style=\"border-collapse: collapse\">",
          "<img src=\"cid:image001.png@01DA6D\" width=\"120\" alt=\"Chart\">",
          "<span style=\"color: #1F497D\">Best,<br>Alex</span>", "Sam Field &lt;sam@example.org&gt;"})
        EXPECT_TRUE(has(out, kept)) << kept << "\n" << out;
    EXPECT_EQ(tolmo::testing::activeContent(out), std::vector<std::string>());
    // The expected image has a `cid:` address, which names a part of the mail itself, so keeping
    // it must not count as a remote load.
    EXPECT_FALSE(RemoteContent::isReferenced(out));
}

// Kept addresses are written as the browser reads them, so what was judged is what gets requested.
TEST(HTMLSanitizer, writesAddressesAsTheBrowserReadsThem) {
    const std::pair<std::string, std::string> cases[] = {
        {"<img src=\" \tHTTPS://e.x/a.png \">", "<img src=\"https://e.x/a.png\">"},
        {"<img src=\"ht\ttps://e.x/a.png\">", "<img src=\"https://e.x/a.png\">"},
        {"<img src=\"https:\\\\e.x\\a.png?q=\\\">", "<img src=\"https://e.x/a.png?q=\\\">"},
        {"<img src=\"http:e.x/a.png\">", "<img src=\"http://e.x/a.png\">"},
        {"<a href=\"MAILTO:ann@example.com\">a</a>", "<a href=\"mailto:ann@example.com\">a</a>"},
        {"<a href=\"h&#x74;tps://e.x/\">a</a>", "<a href=\"https://e.x/\">a</a>"},
        {"<table><td background=\"  https://e.x/b.png\">x</td></table>",
         "<table><tbody><tr><td background=\"https://e.x/b.png\">x</td></tr></tbody></table>"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(HTMLSanitizer::strippingActiveContent(in), out) << in;
}

// Anchors inside the message get the message's prefix, and so do the links and references to them.
TEST(HTMLSanitizer, prefixesInMessageAnchors) {
    // A list of ids is prefixed word by word, so `h1 h2` becomes `msg-h1 msg-h2` even though no
    // element here has the id `h2`. A bare `#` names no anchor and stays as it is. On the
    // paragraph that has both, the `id` is kept and the `name` is dropped.
    EXPECT_EQ(
        HTMLSanitizer::strippingActiveContent(
            "<a href=\"#top\">up</a><a name=top>t</a><p id=x name=y>z</p><a href=\"#\">none</a>"
            "<table><tr><th id=h1>H</th><td headers=\"h1 h2\" aria-describedby=x>c</td></tr></table>"),
        "<a href=\"#msg-top\">up</a><a name=\"msg-top\">t</a><p id=\"msg-x\">z</p><a href=\"#\">none</a>"
        "<table><tbody><tr><th id=\"msg-h1\">H</th><td headers=\"msg-h1 msg-h2\" "
        "aria-describedby=\"msg-x\">c</td>"
        "</tr></tbody></table>");
}

// The body's colours and background survive on a wrapper; a style attribute loses only what it must.
TEST(HTMLSanitizer, keepsTheBodysLookOnAWrapper) {
    // The attributes come first in the wrapper's style and the body's own style declarations
    // follow, so on a conflict the latter would win, as they do in a browser. A colour must be
    // valid as a whole: `ffffcc` gains its `#`, while `red;x:expression(1)` is dropped entirely
    // rather than cut at the semicolon. With nothing to carry, no wrapper is written.
    const std::pair<std::string, std::string> cases[] = {
        {"<body bgcolor=ffffcc text=\"#333\" background=\"cid:bg\" style=\"font-size: 14px; position: "
         "fixed\">x",
         "<div style=\"background-color: #ffffcc; color: #333; background-image: url(cid:bg); font-size: "
         "14px\">x</div>"},
        {"<body bgcolor=\"red;x:expression(1)\" text=Navy>x", "<div style=\"color: navy\">x</div>"},
        {"<body>x</body>", "x"},
        {"<h1 style=\"background-color: #036; background-image: url(javascript:x); color: white\">Hi</h1>",
         "<h1 style=\"background-color: #036; color: white\">Hi</h1>"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(HTMLSanitizer::strippingActiveContent(in), out) << in;
}

// The checker reads declarations as browsers and the filter do: a name and colon inside a value are part of
// the value, inert; a property is the first word of a declaration, wherever the declaration stands.
TEST(ActiveContentChecker, readsDeclarationsAsBrowsersDo) {
    // An empty list guards against false alarms, a filled one against misses. In `a: b(; behavior:
    // x)` the semicolon is inside parentheses and does not end the declaration, so `behavior` is
    // no property there. In `1px; behavior: x` the broken first declaration ends at the semicolon,
    // and the next one is read normally.
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {"<p style=\"width:behavior:1px\">x</p>", {}},
        {"<style>p{a:b-moz-binding:c}</style>", {}},
        {"<p style=\"a: b(; behavior: x)\">x</p>", {}},
        {"<style>behavior:hover { color: red }</style>", {}},
        {"<style>p { a: b(} behavior: x) }</style>", {}},
        {"<p style=\"color: red; behavior: url(x)\">x</p>", {"CSS property behavior"}},
        {"<p style=\"BEHAVIOR : url(x)\">x</p>", {"CSS property behavior"}},
        {"<style>p { color: red; -moz-binding: url(x) }</style>", {"CSS property -moz-binding"}},
        {"<style>@media screen { p { position: fixed } }</style>", {"position fixed"}},
        {"<style>@media screen { a:hover { color: red } }</style>", {}},
        {"<style>@keyframes k { from { behavior: x } }</style>", {"CSS property behavior"}},
        {"<style>p { color: red } q { behavior: x }</style>", {"CSS property behavior"}},
        {"<p style=\"1px; behavior: x\">x</p>", {"CSS property behavior"}},
    };
    for (const auto& [html, problems] : cases) {
        EXPECT_EQ(tolmo::testing::activeContent(html), problems) << html;
        // The same input then goes through the sanitizer, and its output must satisfy the checker
        // whether or not the raw input did. This ties both readings of CSS to the same cases.
        std::string sanitized = HTMLSanitizer::strippingActiveContent(html);
        EXPECT_EQ(tolmo::testing::activeContent(sanitized), std::vector<std::string>()) << sanitized;
    }
}

// The body's link colours go with its other colours, as rules for the links inside the wrapper that weigh
// nothing against the message's own.
TEST(HTMLSanitizer, keepsTheBodysLinkColours) {
    // A rule in `:where()` has zero specificity, so even the plain selector `a` in a message's own
    // sheet outweighs it: with `link=blue` and `a { color: green }` the links are green. The id
    // `message-body` is written only when a link colour was accepted. A message that uses this id
    // itself gets `msg-message-body`, so its element can't be taken for the wrapper.
    const std::pair<std::string, std::string> cases[] = {
        {"<body bgcolor=#000 text=#eee link=#9cf vlink=\"#c9f\" alink=red><a href=\"https://e.x/\">a</a>",
         "<style>:where(#message-body a:link) { color: #9cf }\n:where(#message-body a:visited) { color: #c9f "
         "}\n:where(#message-body a:active) { color: red }\n</style><div id=\"message-body\" "
         "style=\"background-color: #000; color: #eee\"><a href=\"https://e.x/\">a</a></div>"},
        {"<body link=\"#00f\">x", "<style>:where(#message-body a:link) { color: #00f }\n</style><div "
                                  "id=\"message-body\">x</div>"},
        {"<body link=\"red;}*{x:expression(1)\" vlink=\"url(x)\">x", "x"},
        {"<head><style>a { color: green }</style></head><body link=blue>x",
         "<style>:where(#message-body a:link) { color: blue }\n</style><style>a { color: green "
         "}\n</style><div "
         "id=\"message-body\">x</div>"},
        {"<body><p id=message-body>x</p>", "<p id=\"msg-message-body\">x</p>"},
    };
    for (const auto& [in, out] : cases) {
        std::string sanitized = HTMLSanitizer::strippingActiveContent(in);
        EXPECT_EQ(sanitized, out) << in;
        EXPECT_EQ(tolmo::testing::activeContent(sanitized), std::vector<std::string>()) << in;
    }
}

// A style is read in one pass however many comments it holds, and comments hide no refused word nor make one.
TEST(HTMLSanitizer, readsLongStylesInOnePass) {
    // 250,000 comments of four bytes make a million bytes before the first declaration. Rescanning
    // or copying the rest at each comment would make the work grow with the square of that.
    std::string comments;
    for (int i = 0; i < 250000; ++i)
        comments += "/**/";
    EXPECT_EQ(HTMLSanitizer::strippingActiveContent("<p style=\"" + comments + "color: red\">x</p>"),
              "<p style=\"color: red\">x</p>");
    std::string split = HTMLSanitizer::strippingActiveContent(
        "<p style=\"" + comments + "background: u/* */rl(javascript:alert(1))\">y</p>");
    EXPECT_EQ(split.find("url("), std::string::npos) << split;
    EXPECT_EQ(tolmo::testing::activeContent(split), std::vector<std::string>());
}

// Runs `work` on a thread with a small stack, so that any recursion as deep as the input shows as a crash.
void onSmallStack(const std::function<void()>& work) {
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    // The stack has 262,144 bytes, so recursing once for each of 300,000 nested divs would
    // overflow it even at one byte a level.
    pthread_attr_setstacksize(&attributes, 256 * 1024);
    pthread_t thread;
    // The lambda captures nothing, so it converts to the plain function pointer that
    // pthread_create takes, and the work travels as the untyped argument.
    auto run = [](void* argument) -> void* {
        (*static_cast<const std::function<void()>*>(argument))();
        return nullptr;
    };
    // pthread_create wants a pointer to non-const data, hence the const_cast; the thread casts it
    // back to const before the call. ASSERT_EQ returns from the enclosing function on failure, so
    // this helper has to return void.
    ASSERT_EQ(pthread_create(&thread, &attributes, run, const_cast<std::function<void()>*>(&work)), 0);
    // Waiting here keeps `work`, and whatever it captured by reference, alive while the thread
    // runs, and lets the caller read the results afterwards.
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}

std::string repeated(std::string_view piece, std::size_t count) {
    std::string out;
    out.reserve(piece.size() * count);
    for (std::size_t i = 0; i < count; ++i)
        out += piece;
    return out;
}

// Gives each copy its own number: `a`, `=x ` and 3 make `a0=x a1=x a2=x `. Distinct names matter
// because an HTML parser drops a repeated attribute, which would leave almost nothing to store.
std::string numbered(std::string_view before, std::string_view after, std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i)
        out += std::string(before) + std::to_string(i) + std::string(after);
    return out;
}

// The shapes that froze or crashed the parser: each now ends on a small stack with bounded output (the
// benchmark shows the time is linear).
TEST(HTMLSanitizer, boundsHostileShapes) {
    // Each font has its own colour, from `#100000` to `#100249`. The HTML parser reopens at most
    // three identical formatting elements, so equal fonts would not build up.
    std::string fonts;
    for (int i = 0; i < 250; ++i)
        fonts += "<font color=\"#" + std::to_string(100000 + i) + "\">";
    // Attributes on repeated `body` and `html` tags are merged into the one existing element,
    // which is why those shapes grow it without nesting. `<!-->` and `--!>` both end a comment,
    // and a stray quote does not keep a tag open, so the divs behind them are real elements.
    // Unlimited, 250 fonts reopened in 10,000 paragraphs would be 2,500,000 elements.
    const std::pair<std::string, std::string> shapes[] = {
        {"100,000 attributes on one tag", "<p " + numbered("a", "=x ", 100000) + ">end"},
        {"100,000 body tags with attributes", numbered("<body a", "=x>", 100000) + "end"},
        {"100,000 html tags with attributes", numbered("<html a", "=x>", 100000) + "end"},
        {"300,000 divs behind <!-->", "<!-->" + repeated("<div>", 300000) + "end"},
        {"300,000 divs behind --!>", "<!-- x --!>" + repeated("<div>", 300000) + "end"},
        {"300,000 divs behind a quote in a tag", "<div \">" + repeated("<div>", 300000) + "end"},
        {"250 fonts reopened by 10,000 paragraphs", "<p>" + fonts + repeated("<p>x", 10000) + "end"},
        {"50,000 nested tables", repeated("<table><tr><td>", 50000) + "end"},
    };
    for (const auto& [shape, html] : shapes) {
        SCOPED_TRACE(shape);
        std::string out;
        onSmallStack([&] { out = HTMLSanitizer::strippingActiveContent(html); });
        EXPECT_LT(out.size(), HTMLSanitizer::largestOutput(html.size()));
        // The closing text may be missing only if the output says that it was cut.
        EXPECT_TRUE(out.find("end") != std::string::npos ||
                    out.find(HTMLSanitizer::cutNote) != std::string::npos);
        std::size_t fonts = 0;
        for (std::size_t i = out.find("<font"); i != std::string::npos; i = out.find("<font", i + 1))
            ++fonts;
        // The factor 10001 is the paragraph that holds the fonts plus the 10,000 after it. Shapes
        // without fonts count zero and pass.
        EXPECT_LE(fonts, HTMLPrepass::mostOpenFormatting * 10001); // each paragraph reopens at most that many
    }
}

// Hostile nesting of every kind keeps the text after it.
TEST(HTMLSanitizer, keepsTextAfterHostileNesting) {
    // The patterns mix tags closed in the wrong order, tags never closed and end tags that match
    // nothing. The longest input is 320,000 bytes, and the text itself must come through: the note
    // about a cut is not accepted in its place, as it is in boundsHostileShapes.
    const std::pair<std::string, int> patterns[] = {
        {"<i><b><u></i>", 10000},
        {"<b><i></b>", 10000},
        {"<p><b>", 10000},
        {"<font><p></font>", 10000},
        {"<div>", 50000},
        {"<b>", 20000},
        {"<div></span>", 20000},
        {"<table><tr><td>", 10000},
        {"<a><p>", 10000},
        {"<b><p></b>", 10000},
        {"<font color=red>", 20000},
        {"<li><ul>", 10000},
    };
    for (const auto& [piece, count] : patterns) {
        std::string out = HTMLSanitizer::strippingActiveContent(repeated(piece, count) + "end");
        EXPECT_NE(out.find("end"), std::string::npos) << piece;
    }
}

// A long table under the size bound is kept whole: only bytes cut a body, not its count of tags.
TEST(HTMLSanitizer, keepsEveryRowOfALongTable) {
    const std::size_t rows = 10000; // 220,000 tags: past the count that once cut
    std::string html = "<table>";
    for (std::size_t row = 0; row < rows; ++row) {
        html += "<tr>";
        for (int cell = 0; cell < 10; ++cell)
            html += "<td>" + std::to_string(row) + "</td>";
        html += "</tr>";
    }
    html += "</table><p>end</p>";
    // The table comes to about 1.4 million bytes. Were it over the bound, a cut would be
    // legitimate and the checks below would prove nothing, so the test stops here in that case.
    ASSERT_LT(html.size(), HTMLPrepass::largestInput);
    std::string out = HTMLSanitizer::strippingActiveContent(html);
    std::size_t count = 0;
    for (std::size_t at = out.find("<tr>"); at != std::string::npos; at = out.find("<tr>", at + 1))
        ++count;
    EXPECT_EQ(count, rows);
    // Rows are numbered from 0, so 9999 is the last one. Finding it directly before the closing
    // paragraph shows that the end of the table is intact and in order.
    EXPECT_NE(out.find("<td>9999</td></tr></tbody></table><p>end</p>"), std::string::npos);
    EXPECT_EQ(out.find(HTMLSanitizer::cutNote), std::string::npos);
}

// A sheet too large for the filter is left out with the note that the message is not shown in full.
TEST(HTMLSanitizer, leavesOutASheetTooLargeToFilterWithANote) {
    // This is 8,388,508 parentheses. With the tags around them both inputs stay below 8 MiB, the
    // longer one by 74 bytes. One puts the parentheses in a sheet and the other in a style
    // attribute, so both ways into the CSS filter are tried.
    std::string parens((8 << 20) - 100, '(');
    for (const std::string& html :
         {"<style>" + parens + "</style><p>text</p>", "<p style=\"" + parens + "\">text</p>"}) {
        std::string out = HTMLSanitizer::strippingActiveContent(html);
        // The oversized CSS must vanish completely, neither shortened nor turned into visible
        // text.
        EXPECT_EQ(out.find("(("), std::string::npos);
        EXPECT_NE(out.find("text"), std::string::npos);
        // The 4 is the length of `</p>`: the note goes at the end of the last paragraph, inside
        // its closing tag.
        EXPECT_EQ(out.substr(out.size() - HTMLSanitizer::cutNote.size() - 4),
                  std::string(HTMLSanitizer::cutNote) + "</p>");
    }
}

// Past the bounds a body is cut with a note; one whose tree would grow far beyond its size is shown as text.
TEST(HTMLSanitizer, cutsOrShowsAsTextWhatItCannotHold) {
    // Dividing by the five bytes of `word ` and adding 1000 copies puts the input at least 4,996
    // bytes over the bound, whatever remainder the division drops.
    std::string huge = "<p>" + repeated("word ", HTMLPrepass::largestInput / 5 + 1000) + "</p>";
    std::string cut = HTMLSanitizer::strippingActiveContent(huge);
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    // The cut body must still be a real paragraph and not the text fallback.
    EXPECT_EQ(cut.rfind("<p>word word ", 0), 0u);
    // The extra 100 bytes leave room for the note and the closing tag.
    EXPECT_LT(cut.size(), HTMLPrepass::largestInput + 100);
    EXPECT_EQ(cut.substr(cut.size() - HTMLSanitizer::cutNote.size() - 4),
              std::string(HTMLSanitizer::cutNote) + "</p>");

    // 16 fonts with large attributes, closed with their paragraph and reopened in every next one: hundreds of
    // megabytes of tree.
    std::string fonts;
    // The number in each class keeps the 16 fonts distinct, so the parser reopens all of them.
    // About 112,000 bytes of input would then become 16 × 4000 × 4000, or 256 million, bytes of
    // class names alone, which is why the input bound can't catch this shape.
    for (int i = 0; i < 16; ++i)
        fonts += "<font class=\"c" + std::to_string(i) + repeated("x", 4000) + "\">";
    std::string text = HTMLSanitizer::strippingActiveContent("<p>" + fonts + repeated("<p>a &amp; b", 4000));
    // In the fallback the paragraphs become lines separated by `<br>`, after a first paragraph
    // with the note. The ampersand must be escaped again, because the text is put back into HTML.
    EXPECT_EQ(
        text.rfind("<p>" + std::string(HTMLSanitizer::textNote) + "</p><p>a &amp; b<br>a &amp; b<br>", 0), 0u)
        << text.substr(0, 200);
    EXPECT_EQ(text.find("<font"), std::string::npos);
}

} // namespace
