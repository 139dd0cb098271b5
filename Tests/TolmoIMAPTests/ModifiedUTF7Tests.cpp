/*
 * Checks mailbox names in both directions between the IMAP wire form and UTF-8. Each accepted pair
 * must survive decoding and encoding unchanged, and malformed input must give no value at all.
 */
#include "TolmoIMAP/ModifiedUTF7.h"

#include <gtest/gtest.h>

namespace tolmo::imap {
namespace {

TEST(ModifiedUTF7, decodesAndEncodesFolderNames) {
    struct Case {
        std::string wire;
        std::string text;
    };
    const Case cases[] = {
        {"INBOX", "INBOX"},
        {"Entw&APw-rfe", "Entw\xc3\xbcrfe"},
        {"Tom &- Jerry", "Tom & Jerry"},
        {"&ZeVnLIqe-", "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e"},
        {"&2D3eAA-", "\xf0\x9f\x98\x80"}, // outside the BMP: a surrogate pair
        {"~peter/mail/&U,BTFw-/&ZeVnLIqe-",
         "~peter/mail/\xe5\x8f\xb0\xe5\x8c\x97/\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(modifiedUTF7::decode(c.wire), c.text) << c.wire;
        EXPECT_EQ(modifiedUTF7::encode(c.text), c.wire) << c.wire;
    }
}

TEST(ModifiedUTF7, refusesWhatIsNotValid) {
    // Among these are a missing closing "-", padding, raw 8-bit bytes, and either half of a
    // surrogate pair alone.
    for (std::string_view wire : {"&APw", "&AP-", "&APw=-", "caf\xc3\xa9", "&2D0-", "&3gA-", "&AAA-", "a\tb"})
        EXPECT_FALSE(modifiedUTF7::decode(wire)) << wire;
    // A cut sequence, an encoded surrogate, an overlong form and a value above U+10FFFF.
    for (std::string_view text : {"\xc3", "\xed\xa0\x80", "\xc0\xaf", "\xf4\x90\x80\x80"})
        EXPECT_FALSE(modifiedUTF7::encode(text)) << text;
}

} // namespace
} // namespace tolmo::imap
