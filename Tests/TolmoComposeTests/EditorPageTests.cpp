/*
 * Checks the text that EditorPage builds: string literals, command scripts and the whole page,
 * each compared as a string with no browser running. The literal comes first because the other two
 * rest on it: values and starting markup reach the script in that escaped form.
 */
#include "TolmoCompose/Editor/EditorPage.h"

#include <gtest/gtest.h>

namespace tolmo {
namespace {

// The U+2028 and U+2029 input holds the characters themselves, while the raw string expects their
// six-character escapes. The stray byte 0xFF is not valid UTF-8 and comes out as U+FFFD, the bytes
// EF BF BD.
TEST(EditorPage, aLiteralCanNeverEndTheScriptOrTheStringItStandsIn) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"bold", R"("bold")"},
        {"https://example.org/a", R"("https:\/\/example.org\/a")"},
        {"say \"hi\" \\ there", R"("say \"hi\" \\ there")"},
        {"</script><script>alert(1)</script>",
         R"("\u003c\/script\u003e\u003cscript\u003ealert(1)\u003c\/script\u003e")"},
        {"<!-- a & b -->", R"("\u003c!-- a \u0026 b --\u003e")"},
        {"line\nbreak\r\ttab\x01", R"("line\nbreak\r\ttab\u0001")"},
        {"\u2028\u2029", R"("\u2028\u2029")"},
        {"grüße 日本", "\"grüße 日本\""},
        {"bad \xff byte", "\"bad \xef\xbf\xbd byte\""},
        {"", R"("")"},
    };
    for (const auto& [text, literal] : cases)
        EXPECT_EQ(EditorPage::json(text), literal) << text;
}

TEST(EditorPage, aCommandTakesItsValueOnlyWhenItHasOne) {
    // Without a value the call has one argument; with one, false fills the second place so that
    // the value lands third.
    EXPECT_EQ(EditorPage::formatScript("italic", std::nullopt),
              R"(document.execCommand("italic"); document.getElementById('editor').focus();)");
    EXPECT_EQ(EditorPage::formatScript("createLink", "https://a.org/\"x\""),
              R"(document.execCommand("createLink", false, "https:\/\/a.org\/\"x\""); )"
              R"(document.getElementById('editor').focus();)");
}

TEST(EditorPage, theStartingMarkupIsNeverPartOfThePagesMarkup) {
    const auto page = EditorPage::page("<p>quoted</p></div><!-- <script>x()</script>", "n0nce", false);
    // Only our own script element, allowed by its nonce; the markup is inside it as an escaped literal.
    EXPECT_EQ(page.find("</div><!--"), std::string::npos);
    // The pattern starts at the literal's opening quote, so nothing may come before the markup
    // inside it.
    EXPECT_NE(page.find(R"("\u003cp\u003equoted\u003c\/p\u003e\u003c\/div\u003e\u003c!-- )"),
              std::string::npos);
    EXPECT_NE(page.find("script-src 'nonce-n0nce'"), std::string::npos);
    EXPECT_NE(page.find("default-src 'none'"), std::string::npos);
    std::size_t scripts = 0;
    // A start tag left unescaped in the markup would raise this count to two. Closing tags do not
    // match, as a slash follows their bracket.
    for (auto at = page.find("<script"); at != std::string::npos; at = page.find("<script", at + 1))
        ++scripts;
    EXPECT_EQ(scripts, 1u);
    EXPECT_NE(page.find("<script nonce=\"n0nce\">"), std::string::npos);
    EXPECT_NE(EditorPage::page("", "n", true).find("content=\"dark\""), std::string::npos);
}

} // namespace
} // namespace tolmo
