#include "TolmoMIME/HTMLSanitizer.h"
#include "TolmoShared/ASCIICase.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace tolmo;

namespace {

// The attribute names of the tags the sanitiser wrote: its values are escaped, so a tag ends at ">".
std::vector<std::string> attributeNames(const std::string& html) {
    std::vector<std::string> names;
    for (std::size_t open = html.find('<'); open != std::string::npos; open = html.find('<', open + 1)) {
        std::size_t close = html.find('>', open);
        std::string tag = html.substr(open, close - open);
        bool inValue = false;
        for (std::size_t i = 0; i < tag.size(); ++i) {
            if (tag[i] == '"')
                inValue = !inValue;
            if (!inValue && tag[i] == ' ') {
                std::size_t equals = tag.find('=', i);
                names.push_back(tag.substr(i + 1, equals - i - 1));
            }
        }
    }
    return names;
}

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
    };
    for (const std::string& vector : vectors) {
        std::string out = ASCIICase::lowercased(HTMLSanitizer::strippingActiveContent(vector));
        SCOPED_TRACE(vector + "  =>  " + out);
        EXPECT_EQ(out.find("<script"), std::string::npos);
        EXPECT_EQ(out.find("javascript"), std::string::npos);
        EXPECT_EQ(out.find("vbscript"), std::string::npos);
        EXPECT_EQ(out.find("data:"), std::string::npos);
        EXPECT_EQ(out.find("expression"), std::string::npos);
        EXPECT_EQ(out.find("srcdoc"), std::string::npos);
        EXPECT_EQ(out.find("formaction"), std::string::npos);
        EXPECT_EQ(out.find("<svg"), std::string::npos);
        EXPECT_EQ(out.find("<math"), std::string::npos);
        EXPECT_EQ(out.find("<iframe"), std::string::npos);
        EXPECT_EQ(out.find("<meta"), std::string::npos);
        EXPECT_EQ(out.find("<form"), std::string::npos);
        EXPECT_EQ(out.find("<style"), std::string::npos);
        EXPECT_EQ(out.find("<link"), std::string::npos);
        for (const std::string& name : attributeNames(out))
            EXPECT_NE(name.rfind("on", 0), 0u) << name;
        EXPECT_EQ(out.find("url("), std::string::npos);
        EXPECT_EQ(out.find("binding"), std::string::npos);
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
        {"<img src=\"data:image/png;base64,AAAA\" alt=x>", "<img alt=\"x\">"},
        {"<a href=\"#top\">up</a>", "<a href=\"#top\">up</a>"},
        {"<table border=1><tr><td style=\"color: red\">c</td></tr></table>",
         "<table border=\"1\"><tbody><tr><td style=\"color: red\">c</td></tr></tbody></table>"},
        {"<html><head><title>T</title><style>p{}</style></head><body><p>x</p></body></html>", "<p>x</p>"},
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
        {"<p id=x name=y class=c>z</p>", "<p class=\"c\">z</p>"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(HTMLSanitizer::strippingActiveContent(in), out) << in;
}

// A style is read in one pass however many comments it holds, and comments hide no refused word.
TEST(HTMLSanitizer, readsLongStylesInOnePass) {
    std::string comments;
    for (int i = 0; i < 250000; ++i)
        comments += "/**/";
    std::string quiet = HTMLSanitizer::strippingActiveContent("<p style=\"" + comments + "color: red\">x</p>");
    EXPECT_EQ(quiet.rfind("<p style=\"/**//**/", 0), 0u);
    EXPECT_NE(quiet.find("color: red\">x</p>"), std::string::npos);
    EXPECT_EQ(HTMLSanitizer::strippingActiveContent("<p style=\"" + comments +
                                                    "background: u/* */rl(https://e.x/t.png)\">y</p>"),
              "<p>y</p>");
}

// The tree builder's work grows with the nesting, so hostile nesting must not make sanitising hang.
TEST(HTMLSanitizer, survivesHostileNesting) {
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
        {"<svg>", 20000},
        {"<select><option>", 10000},
    };
    for (const auto& [piece, count] : patterns) {
        std::string hostile;
        for (int i = 0; i < count; ++i)
            hostile += piece;
        hostile += "end";
        std::string out = HTMLSanitizer::strippingActiveContent(hostile);
        if (piece != "<svg>" && piece != "<select><option>") {
            EXPECT_NE(out.find("end"), std::string::npos) << piece;
        }
    }
}

} // namespace
