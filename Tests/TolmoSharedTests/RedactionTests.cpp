/*
 * Checks that secrets are taken out of text before it is shown or logged, whether they appear
 * whole, cut short or folded over lines. The cases fix both sides of the rule: long enough pieces
 * must go, while short pieces and ordinary text must stay.
 */
#include "TolmoShared/Redaction.h"

#include <gtest/gtest.h>

namespace tolmo {
namespace {

TEST(Redaction, TakesOutEveryPieceOfASecretOfUsefulLength) {
    // The secrets below are views into this string, so it has to outlive the table.
    const std::string token = "1//0gAbCdEfGhIjKlMnOpQrStUvWxYz";
    struct Case {
        std::string text;
        std::vector<std::string_view> secrets;
        std::string redacted;
    };
    // An eight-character piece of the token is removed, while its last seven characters alone are
    // kept. A secret that is short itself, such as xyz, is still removed when it appears whole.
    // Two copies side by side become one mark, a line break inside a secret goes with it, and an
    // empty secret matches nothing.
    const Case cases[] = {
        {"bad token " + token + ".", {token}, "bad token [redacted]."},
        {"a " + token.substr(0, 12) + "\n" + token.substr(12), {token}, "a [redacted]"},
        {"cut " + token.substr(5, 8) + " short", {token}, "cut [redacted] short"},
        {"tail " + token.substr(token.size() - 7), {token}, "tail " + token.substr(token.size() - 7)},
        {"twice " + token + token, {token}, "twice [redacted]"},
        {"code=4/0Ab and secret=xyz", {"4/0Ab", "xyz"}, "code=[redacted] and secret=[redacted]"},
        {"both " + token + " s3cr3tvalue", {"unrelated", token, "s3cr3tvalue"}, "both [redacted] [redacted]"},
        {"nothing to hide", {token, ""}, "nothing to hide"},
        {"", {token}, ""},
        {"folded " + token.substr(0, 10) + "\r\n\t" + token.substr(10) + " end",
         {token},
         "folded [redacted] end"},
        {"a pass word1 echoed", {"pass word1"}, "a [redacted] echoed"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(redactingSecrets(c.text, c.secrets), c.redacted) << c.text;
}

// A server that echoes the token back seven characters a line: each piece alone is too short to judge,
// the lines joined are the whole token.
TEST(Redaction, JudgesPiecesAcrossTheLinesOfAReply) {
    const std::string token = "ya29.a0AfB_byC3dEfGhIjKlMnOpQrStUvWxYz0123456789";
    std::string echoed = "535 5.7.8 rejected:";
    // The 48 characters make six pieces of seven and one of six. Line breaks and blanks take turns
    // before them, so both kinds of gap have to be bridged.
    for (std::size_t at = 0; at < token.size(); at += 7)
        echoed += (at % 14 == 0 ? "\r\n" : " ") + token.substr(at, 7);
    echoed += "\r\nplease try again";
    const std::string redacted = redactingSecrets(echoed, {token});
    // The gaps between the pieces vanish with them, but the line breaks before the first and after
    // the last piece remain.
    EXPECT_EQ(redacted, "535 5.7.8 rejected:\r\n[redacted]\r\nplease try again");
    // Slides a window of four characters over the token, so even a short remainder at any place
    // would be found.
    for (std::size_t at = 0; at + 4 <= token.size(); ++at)
        EXPECT_EQ(redacted.find(token.substr(at, 4)), std::string::npos) << token.substr(at, 4);
}

} // namespace
} // namespace tolmo
