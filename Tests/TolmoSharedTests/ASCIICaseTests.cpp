/*
 * Checks that case folding and case-blind comparison touch the letters A to Z alone and leave
 * other bytes as they are.
 */
#include "TolmoShared/ASCIICase.h"

#include <gtest/gtest.h>

namespace tolmo {
namespace {

TEST(ASCIICase, OnlyASCIILettersChangeCase) {
    EXPECT_EQ(ASCIICase::lowercased("Content-Type: TEXT/Plain"), "content-type: text/plain");
    EXPECT_EQ(ASCIICase::lowercased("@[`{\xC3\x89"), "@[`{\xC3\x89")
        << "neighbours of the letters and UTF-8 stay";
    EXPECT_TRUE(ASCIICase::equal("MailBox", "mAILbOX"));
    // The two strings are É and é in UTF-8. Their last bytes differ by 0x20 just as ASCII cases
    // do, yet they must stay different.
    EXPECT_FALSE(ASCIICase::equal("\xC3\x89", "\xC3\xA9"));
    EXPECT_FALSE(ASCIICase::equal("abc", "abcd"));
    EXPECT_FALSE(ASCIICase::equal("[", "{")) << "0x5B and 0x7B differ by the case bit but are no letters";
    EXPECT_TRUE(ASCIICase::endsWith("1.EML", ".eml"));
    // The suffix is longer than the text, so there is nothing to compare.
    EXPECT_FALSE(ASCIICase::endsWith("eml", ".eml"));
    EXPECT_FALSE(ASCIICase::endsWith("1.emlx", ".eml"));
}

} // namespace
} // namespace tolmo
