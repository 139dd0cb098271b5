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
        SCOPED_TRACE(vector + "  =>  " + out);
        EXPECT_EQ(tolmo::testing::activeContent(out), std::vector<std::string>());
        std::string lowered = ASCIICase::lowercased(out);
        for (std::string_view word : {"<script", "expression", "srcdoc", "binding",
                                      "behavior", "<svg", "<math", "<iframe", "<form", "<link", "@import"})
            EXPECT_EQ(lowered.find(word), std::string::npos) << word;
    }
}

TEST(HTMLSanitizer, keepsOrdinaryMailHTML) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"<p>Hello <b>world</b></p>", "<p>Hello <b>world</b></p>"},
        {"<a HREF='javascript:alert(1)'>x</a>", "<a href=\"#\">x</a>"},
        {"<a href=\"https://example.com/?a=1&amp;b=2\" title=t>x</a>",
         "<a href=\"https://example.com/?a=1&amp;b=2\" title=\"t\">x</a>"},
        {"<a href=\"mailto:ann@example.com\">mail</a>", "<a href=\"mailto:ann@example.com\">mail</a>"},
        {"<img src=\"cid:logo@x\" alt=\"Logo\" width=10>",
         "<img src=\"cid:logo@x\" alt=\"Logo\" width=\"10\">"},
        {"<img src=\"data:image/png;base64,AAAA\" alt=x>", "<img src=\"data:image/png;base64,AAAA\" alt=\"x\">"},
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
        {"<xmp><b>bold</b> & more</xmp>", "<pre>&lt;b&gt;bold&lt;/b&gt; &amp; more</pre>"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(HTMLSanitizer::strippingActiveContent(in), out) << in;
}

// A style is read in one pass however many comments it holds, and comments hide no refused word nor make one.
TEST(HTMLSanitizer, readsLongStylesInOnePass) {
    std::string comments;
    for (int i = 0; i < 250000; ++i)
        comments += "/**/";
    EXPECT_EQ(HTMLSanitizer::strippingActiveContent("<p style=\"" + comments + "color: red\">x</p>"),
              "<p style=\"color: red\">x</p>");
    std::string split = HTMLSanitizer::strippingActiveContent("<p style=\"" + comments +
                                                              "background: u/* */rl(javascript:alert(1))\">y</p>");
    EXPECT_EQ(split.find("url("), std::string::npos) << split;
    EXPECT_EQ(tolmo::testing::activeContent(split), std::vector<std::string>());
}

// Runs `work` on a thread with a small stack, so that any recursion as deep as the input shows as a crash.
void onSmallStack(const std::function<void()>& work) {
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, 256 * 1024);
    pthread_t thread;
    auto run = [](void* argument) -> void* {
        (*static_cast<const std::function<void()>*>(argument))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attributes, run, const_cast<std::function<void()>*>(&work)), 0);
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

std::string numbered(std::string_view before, std::string_view after, std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i)
        out += std::string(before) + std::to_string(i) + std::string(after);
    return out;
}

// The shapes that froze or crashed the parser: each now ends on a small stack with output in proportion to
// its input (the benchmark shows the time is linear).
TEST(HTMLSanitizer, boundsHostileShapes) {
    std::string fonts;
    for (int i = 0; i < 250; ++i)
        fonts += "<font color=\"#" + std::to_string(100000 + i) + "\">";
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
        EXPECT_LT(out.size(), html.size() * 2 + 4096);
        EXPECT_TRUE(out.find("end") != std::string::npos || out.find(HTMLSanitizer::cutNote) != std::string::npos);
    }
}

// Hostile nesting of every kind keeps the text after it.
TEST(HTMLSanitizer, keepsTextAfterHostileNesting) {
    const std::pair<std::string, int> patterns[] = {
        {"<i><b><u></i>", 10000}, {"<b><i></b>", 10000},      {"<p><b>", 10000},          {"<font><p></font>", 10000},
        {"<div>", 50000},         {"<b>", 20000},             {"<div></span>", 20000},    {"<table><tr><td>", 10000},
        {"<a><p>", 10000},        {"<b><p></b>", 10000},      {"<font color=red>", 20000}, {"<li><ul>", 10000},
    };
    for (const auto& [piece, count] : patterns) {
        std::string out = HTMLSanitizer::strippingActiveContent(repeated(piece, count) + "end");
        EXPECT_NE(out.find("end"), std::string::npos) << piece;
    }
}

// Past the bounds a body is cut with a note; one whose tree would grow far beyond its size is shown as text.
TEST(HTMLSanitizer, cutsOrShowsAsTextWhatItCannotHold) {
    std::string huge = "<p>" + repeated("word ", HTMLPrepass::largestInput / 5 + 1000) + "</p>";
    std::string cut = HTMLSanitizer::strippingActiveContent(huge);
    EXPECT_EQ(cut.rfind("<p>word word ", 0), 0u);
    EXPECT_LT(cut.size(), HTMLPrepass::largestInput + 100);
    EXPECT_EQ(cut.substr(cut.size() - HTMLSanitizer::cutNote.size() - 4), std::string(HTMLSanitizer::cutNote) + "</p>");

    // 32 fonts with large attributes, closed with their paragraph and reopened in every next one: hundreds of
    // megabytes of tree.
    std::string fonts;
    for (int i = 0; i < 32; ++i)
        fonts += "<font class=\"c" + std::to_string(i) + repeated("x", 4000) + "\">";
    std::string text = HTMLSanitizer::strippingActiveContent("<p>" + fonts + repeated("<p>a &amp; b", 4000));
    EXPECT_EQ(text.rfind("<p>" + std::string(HTMLSanitizer::textNote) + "</p><p>a &amp; b<br>a &amp; b<br>", 0), 0u)
        << text.substr(0, 200);
    EXPECT_EQ(text.find("<font"), std::string::npos);
}

} // namespace
