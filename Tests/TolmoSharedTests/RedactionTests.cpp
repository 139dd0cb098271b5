#include "TolmoShared/Redaction.h"

#include <gtest/gtest.h>

namespace tolmo {
namespace {

TEST(Redaction, TakesOutEveryPieceOfASecretOfUsefulLength) {
    const std::string token = "1//0gAbCdEfGhIjKlMnOpQrStUvWxYz";
    struct Case {
        std::string text;
        std::vector<std::string_view> secrets;
        std::string redacted;
    };
    const Case cases[] = {
        {"bad token " + token + ".", {token}, "bad token [redacted]."},
        {"a " + token.substr(0, 12) + "\n" + token.substr(12), {token}, "a [redacted]\n[redacted]"},
        {"cut " + token.substr(5, 8) + " short", {token}, "cut [redacted] short"},
        {"tail " + token.substr(token.size() - 7), {token}, "tail " + token.substr(token.size() - 7)},
        {"twice " + token + token, {token}, "twice [redacted]"},
        {"code=4/0Ab and secret=xyz", {"4/0Ab", "xyz"}, "code=[redacted] and secret=[redacted]"},
        {"both " + token + " s3cr3tvalue", {"unrelated", token, "s3cr3tvalue"}, "both [redacted] [redacted]"},
        {"nothing to hide", {token, ""}, "nothing to hide"},
        {"", {token}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(redactingSecrets(c.text, c.secrets), c.redacted) << c.text;
}

} // namespace
} // namespace tolmo
