#include "TolmoGoogle/PKCE.h"

#include <gtest/gtest.h>
#include <map>
#include <set>

namespace tolmo {
namespace {

TEST(PKCE, ChallengeOfTheStandardsExample) {
    // The verifier and challenge of RFC 7636, appendix B.
    EXPECT_EQ(PKCE("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk").challenge(),
              "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
    for (int i = 0; i < 20; ++i) {
        auto challenge = PKCE().challenge();
        EXPECT_EQ(challenge.size(), 43u);
        EXPECT_EQ(challenge.find_first_of("+/="), std::string::npos);
    }
}

TEST(PKCE, Base64URL) {
    struct Case {
        std::string bytes;
        std::string encoded;
    };
    const Case cases[] = {{"", ""},           {"f", "Zg"},        {"fo", "Zm8"},
                          {"foo", "Zm9v"},    {"foob", "Zm9vYg"}, {"\xfb\xff\xbf", "-_-_"},
                          {"\xff\xfe", "__4"}};
    for (const auto& c : cases)
        EXPECT_EQ(
            PKCE::base64URL(std::span(reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size())),
            c.encoded);
}

TEST(PKCE, RandomTokensUseTheWholeAlphabetEvenly) {
    EXPECT_EQ(PKCE::randomToken(0), "");
    EXPECT_EQ(PKCE().verifier.size(), 64u);
    EXPECT_NE(PKCE::randomToken(32), PKCE::randomToken(32));

    std::map<char, int> counts;
    const int perCharacter = 300;
    std::string drawn = PKCE::randomToken(PKCE::alphabet.size() * perCharacter);
    for (char c : drawn)
        ++counts[c];
    ASSERT_EQ(counts.size(), PKCE::alphabet.size());
    for (auto [c, count] : counts) {
        EXPECT_NE(PKCE::alphabet.find(c), std::string_view::npos);
        // A modulo bias over bytes would give the first 58 characters 4/3 the weight of the rest; well
        // outside these bounds, which an unbiased draw leaves about once in 10^9 runs.
        EXPECT_GT(count, perCharacter * 0.6) << c;
        EXPECT_LT(count, perCharacter * 1.4) << c;
    }
}

} // namespace
} // namespace tolmo
