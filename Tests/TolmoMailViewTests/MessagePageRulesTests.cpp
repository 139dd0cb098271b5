/*
 * Checks the string rules that guard a message page: which addresses it may load, which links may
 * open outside it and in what form, and which key a cid address gives for an inline part. The
 * functions under test are static and keep no state, so the tests call them directly with tables
 * of addresses and expected results. Permission for remote content is passed in as a flag, to the
 * load rule and to the content security policy alike.
 */
#include "TolmoMail/MessagePage/InlinePartKey.h"
#include "TolmoMail/MessagePage/LoadRule.h"
#include "TolmoMail/MessagePage/OutsideLink.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace tolmo {
namespace {

using Kind = LoadRule::Kind;

TEST(LoadRule, OnlyOurPageInlinePartsAndAllowedRemoteImagesLoad) {
    // The last two fields are the results expected of allows() with the flag off and on, so true
    // means the address loads. A cid image therefore has true under "blocked" as well.
    struct Case {
        const char* url;
        Kind kind;
        bool blocked; // remote content not allowed
        bool allowed; // remote content allowed
    };
    // The outcome depends on scheme and kind together. An https image goes from false to true with
    // the permission, while an https font or page stays false; a data address loads as an image
    // but not as HTML. Schemes match in any case, and an address without a readable scheme is
    // refused.
    const std::vector<Case> cases{
        {"tolmo-message://page/1", Kind::page, true, true},
        {"TOLMO-MESSAGE://page/1", Kind::page, true, true},
        {"https://example.com/", Kind::page, false, false}, // a navigation to anything else
        {"file:///etc/passwd", Kind::page, false, false},
        {"cid:logo@x", Kind::image, true, true},
        {"CID:logo@x", Kind::other, true, true},
        {"data:image/png;base64,iVBORw0KGgo=", Kind::image, true, true},
        {"data:text/html,<script>alert(1)</script>", Kind::other, false, false},
        {"http://tracker.example/p.gif", Kind::image, false, true},
        {"HTTPS://cdn.example/photo.jpg", Kind::image, false, true},
        {"https://cdn.example/font.woff2", Kind::other, false, false}, // remote, but no image
        {"file:///home/me/.ssh/id_rsa", Kind::image, false, false},
        {"ftp://files.example/a.png", Kind::image, false, false},
        {"ws://socket.example/", Kind::other, false, false},
        {"wss://socket.example/", Kind::other, false, false},
        {"javascript:alert(1)", Kind::other, false, false},
        {"blob:https://x/1", Kind::image, false, false},
        {"x-custom:thing", Kind::image, false, false},
        {"//tracker.example/p.gif", Kind::image, false, false}, // no scheme of its own
        {"ht tp://x/", Kind::image, false, false},
        {"", Kind::image, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LoadRule::allows(c.url, c.kind, false), c.blocked) << c.url;
        EXPECT_EQ(LoadRule::allows(c.url, c.kind, true), c.allowed) << c.url;
    }
}

// With default-src 'none', whatever has no directive of its own is refused, scripts and fonts
// included. The permission adds just http: and https: to img-src. The strings are compared whole,
// so the order of the directives counts.
TEST(LoadRule, ThePolicyWidensToRemoteImagesOnlyWhileAllowed) {
    EXPECT_EQ(LoadRule::contentSecurityPolicy(false),
              "default-src 'none'; img-src cid: data:; style-src 'unsafe-inline'");
    EXPECT_EQ(LoadRule::contentSecurityPolicy(true),
              "default-src 'none'; img-src cid: data: http: https:; style-src 'unsafe-inline'");
}

TEST(OutsideLink, OnlyWebAndMailAddressesOpenOutside) {
    const std::vector<std::pair<const char*, std::optional<std::string>>> cases{
        {"https://example.com/a?b=c#d", "https://example.com/a?b=c#d"},
        {"  HTTP://Example.com/\n", "http://Example.com/"},
        {"mailto:ann@example.org?subject=Hi", "mailto:ann@example.org?subject=Hi"},
        {"MailTo:ann@example.org", "mailto:ann@example.org"},
        {"ht\ttp://example.com/", "http://example.com/"}, // as a browser reads it
        {"javascript:alert(1)", std::nullopt},
        {"java\nscript:alert(1)", std::nullopt},
        {" JavaScript:alert(1)", std::nullopt},
        {"file:///etc/passwd", std::nullopt},
        {"data:text/html,<h1>x</h1>", std::nullopt},
        {"tolmo-message://page/1", std::nullopt},
        {"cid:logo@x", std::nullopt},
        {"ftp://files.example/", std::nullopt},
        {"http:", std::nullopt},
        {"http:relative/path", std::nullopt},
        {"https:///no-host", std::nullopt},
        {"mailto:", std::nullopt},
        {"/relative/link", std::nullopt},
        {"#top", std::nullopt},
        {"https://example.com/\x01x", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [href, expected] : cases)
        EXPECT_EQ(OutsideLink::normalised(href), expected) << href;
}

TEST(InlinePartKey, TheContentIDAfterTheSchemeWithEscapesDecoded) {
    // "a%20b" becomes "a b", so the key can match a Content-ID holding a blank. A "%" without two
    // hex digits after it leaves the key as written. "cid" without its colon gives the same empty
    // key as "cid:".
    const std::vector<std::pair<const char*, const char*>> cases{
        {"cid:image1.png", "image1.png"},
        {"cid:a%20b", "a b"},
        {"cid:part1.06090408@example.com", "part1.06090408@example.com"},
        {"cid:100%", "100%"}, // an escape that does not decode: as written
        {"cid:a%zzb", "a%zzb"},
        {"cid:", ""},
        {"cid", ""},
    };
    for (const auto& [url, key] : cases)
        EXPECT_EQ(InlinePartKey::of(url), key) << url;
}

} // namespace
} // namespace tolmo
