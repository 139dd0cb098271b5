/*
 * Pins down when RemoteContent::isReferenced reports that a piece of HTML loads something over the
 * network, and how that answer agrees with HTMLSanitizer. Raw spellings go straight to the check
 * first. Disguised ones then pass through strippingActiveContent, and the check reads what it
 * wrote. Addresses with a host but no scheme are tested both ways, and the sanitiser's exact
 * output is compared as well.
 */
#include "TolmoMIME/HTML/RemoteContent.h"
#include "TolmoMIME/HTMLSanitizer.h"

#include <gtest/gtest.h>
#include <string>

using namespace tolmo;

namespace {

TEST(RemoteContent, findsAddressesFetchedOverHTTP) {
    // The spellings differ in quoting, letter case and spacing, and the same address turns up in
    // attributes, inline styles and style sheets. The pre row has no element that loads anything,
    // yet it must count: the check goes by the text, so it may report too much.
    const std::string remote[] = {
        "<img src=\"https://e.x/a.png\">",
        "<IMG SRC = 'HTTPS://e.x/a.png'>",
        "<td background=https://e.x/b.png>",
        "<img srcset=\"https://e.x/a.png 1x\">",
        "<div style=\"background: url( 'https://e.x/a.png')\">",
        "<style>@import \"https://e.x/a.css\";</style>",
        "<pre>src=http://e.x/a.png</pre>",
        "<img src=\"//e.x/a.png\">", // in the page's scheme
    };
    for (const std::string& html : remote)
        EXPECT_TRUE(RemoteContent::isReferenced(html)) << html;
    const std::string local[] = {
        "",
        "<a href=\"https://e.x/\">a link is the user's to follow</a>",
        "<img src=\"cid:logo@x\">",
        "<img srcset=\"a.png 1x, https://e.x/b.png 2x\">",
        "<style>@import\"https://e.x/a.css\"</style>",
    };
    for (const std::string& html : local)
        EXPECT_FALSE(RemoteContent::isReferenced(html)) << html;
}

// Every remote load the sanitiser keeps is found in what it writes, however the message spelled it.
TEST(RemoteContent, seesEveryRemoteLoadTheSanitiserKeeps) {
    // In CSS a backslash with hex digits stands for a character, so \75 is u and \74 is t: "\75
    // rl(" reads as "url(", the space only ending the escape. &#x74; is the same t in HTML.
    // Browsers drop a tab inside an address and read backslashes as slashes.
    const std::string hidden[] = {
        "<p style=\"background: \\75 rl(https://e.x/a.png)\">x</p>",
        "<p style=\"background: url(&quot;https://e.x/a.png&quot;)\">x</p>",
        "<p style=\"background: url(ht\\74ps://e.x/a.png)\">x</p>",
        "<style>p { background: url(ht\\74ps://e.x/a.png) }</style><p>x</p>",
        "<style>p { background: URL( \"https://e.x/a.png\" ) }</style><p>x</p>",
        "<img src=\"h&#x74;tps://e.x/a.png\">",
        "<img src=\"ht\ttps://e.x/a.png\">",
        "<img src=\"  https:\\\\e.x\\a.png\">",
        "<body background=\"https://e.x/bg.png\"><p>x</p></body>",
        "<table background=\"HTTPS://e.x/t.png\"><tr><td>x</td></tr></table>",
    };
    for (const std::string& html : hidden) {
        // The check runs on the sanitiser's output, not on the message, so these rows hold only
        // while the sanitiser writes addresses in a spelling the check knows.
        std::string sanitized = HTMLSanitizer::strippingActiveContent(html);
        EXPECT_TRUE(RemoteContent::isReferenced(sanitized)) << html << "  =>  " << sanitized;
    }
}

// An address that names a host without a scheme loads from that host in a page of the web: it is remote, and
// the sanitiser writes it with https so that the pane's blocker sees a scheme.
TEST(RemoteContent, countsAddressesWithoutASchemeThatNameAHost) {
    // Each pair is a message and the exact text the sanitiser must write for it. Some differences
    // come from writing the parsed document out again: the table gains a tbody, and the style
    // sheet ends with a newline.
    const std::pair<std::string, std::string> cases[] = {
        {"<img src=\"//e.x/a.png\">", "<img src=\"https://e.x/a.png\">"},
        {"<img src=\"\\\\e.x\\a.png\">", "<img src=\"https://e.x/a.png\">"},
        {"<img src=\"/\\e.x/a.png\">", "<img src=\"https://e.x/a.png\">"},
        {"<img src=\" \t//e.x/a.png\">", "<img src=\"https://e.x/a.png\">"},
        {"<img src=\"/\t/e.x/a.png\">", "<img src=\"https://e.x/a.png\">"},
        {"<img src=\"///e.x/a.png\">", "<img src=\"https://e.x/a.png\">"},
        {"<table><tr><td background=\"//e.x/b.png\">x</td></tr></table>",
         "<table><tbody><tr><td background=\"https://e.x/b.png\">x</td></tr></tbody></table>"},
        {"<p style=\"background: url(//e.x/a.png)\">x</p>",
         "<p style=\"background: url(https://e.x/a.png)\">x</p>"},
        {"<style>p { background: url(//e.x/a.png) }</style><p>x</p>",
         "<style>p { background: url(https://e.x/a.png) }\n</style><p>x</p>"},
    };
    for (const auto& [html, sanitized] : cases) {
        EXPECT_TRUE(RemoteContent::isReferenced(html)) << html;
        std::string out = HTMLSanitizer::strippingActiveContent(html);
        EXPECT_EQ(out, sanitized) << html;
        EXPECT_TRUE(RemoteContent::isReferenced(out)) << out;
    }
    // These are checked without the sanitiser, so isReferenced has to know slashes, backslashes
    // and a space after "url(" by itself.
    const std::string raw[] = {
        "<img srcset=\"//e.x/a.png 1x\">",
        "<img src='\\\\e.x\\a.png'>",
        "<div style=\"background:url( //e.x/a.png)\">",
        "<style>@import \"//e.x/a.css\";</style>",
    };
    for (const std::string& html : raw)
        EXPECT_TRUE(RemoteContent::isReferenced(html)) << html;
    // One slash is a path on the page's own host, which mail has none of.
    for (const std::string html :
         {"<img src=\"/a.png\">", "<img src=\"a//b.png\">", "<a href=\"//e.x/\">x</a>"}) {
        // In "a//b.png" the double slash is not at the start, so it names no host, and a link's
        // address is not loaded by showing the page.
        EXPECT_FALSE(RemoteContent::isReferenced(html)) << html;
        EXPECT_FALSE(RemoteContent::isReferenced(HTMLSanitizer::strippingActiveContent(html))) << html;
    }
}

} // namespace
