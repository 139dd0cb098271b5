#include "TolmoMIME/HTML/RemoteContent.h"
#include "TolmoMIME/HTMLSanitizer.h"

#include <gtest/gtest.h>
#include <string>

using namespace tolmo;

namespace {

TEST(RemoteContent, findsAddressesFetchedOverHTTP) {
    const std::string remote[] = {
        "<img src=\"https://e.x/a.png\">",
        "<IMG SRC = 'HTTPS://e.x/a.png'>",
        "<td background=https://e.x/b.png>",
        "<img srcset=\"https://e.x/a.png 1x\">",
        "<div style=\"background: url( 'https://e.x/a.png')\">",
        "<style>@import \"https://e.x/a.css\";</style>",
        "<pre>src=http://e.x/a.png</pre>",
    };
    for (const std::string& html : remote)
        EXPECT_TRUE(RemoteContent::isReferenced(html)) << html;
    const std::string local[] = {
        "",
        "<a href=\"https://e.x/\">a link is the user's to follow</a>",
        "<img src=\"//e.x/a.png\">",
        "<img src=\"cid:logo@x\">",
        "<img srcset=\"a.png 1x, https://e.x/b.png 2x\">",
        "<style>@import\"https://e.x/a.css\"</style>",
    };
    for (const std::string& html : local)
        EXPECT_FALSE(RemoteContent::isReferenced(html)) << html;
}

// Every remote load the sanitiser keeps is found in what it writes, however the message spelled it.
TEST(RemoteContent, seesEveryRemoteLoadTheSanitiserKeeps) {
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
        std::string sanitized = HTMLSanitizer::strippingActiveContent(html);
        EXPECT_TRUE(RemoteContent::isReferenced(sanitized)) << html << "  =>  " << sanitized;
    }
}

} // namespace
