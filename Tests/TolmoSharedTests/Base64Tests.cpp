/*
 * Pins down Base64 encoding in three alphabets and three decoders that differ in how much they
 * forgive. The strict decoder accepts only the exact text the encoder would produce, the mail
 * decoder skips foreign bytes but still rejects impossible data, and the challenge decoder stops
 * at padding and always gives a result in these cases. The helpers turn text into byte views and
 * results back into strings so that the tables stay readable. One text holding every byte value is
 * run through the encoder and two of the decoders.
 */
#include "TolmoShared/Base64.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace tolmo {
namespace {

// The view does not own its bytes. Passing a temporary string is fine only because it lives until
// the end of the full expression that uses the view.
ByteView bytesOf(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Keeps a failed decode, nullopt, apart from a successful decode to an empty string.
std::optional<std::string> textOf(const std::optional<Bytes>& bytes) {
    if (!bytes)
        return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

std::string everyByteValue() {
    std::string all;
    // The counter is an int because an 8-bit one would wrap at 255 and never end the loop.
    for (int i = 0; i < 256; ++i)
        all.push_back(static_cast<char>(i));
    return all;
}

// 256 bytes are 85 groups of three and one byte over, so the text has 344 characters and ends in
// two padding signs.
constexpr std::string_view everyByteValueEncoded =
    "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4vMDEyMzQ1Njc4OTo7PD0+"
    "P0BBQkNERUZHSElKS0xNTk9QUVJTVFVWV1hZWltcXV5fYGFiY2RlZmdoaWprbG1ub3BxcnN0dXZ3eHl6e3x9fn+"
    "AgYKDhIWGh4iJiouMjY6PkJGSk5SVlpeYmZqbnJ2en6ChoqOkpaanqKmqq6ytrq+wsbKztLW2t7i5uru8vb6/"
    "wMHCw8TFxsfIycrLzM3Oz9DR0tPU1dbX2Nna29zd3t/g4eLj5OXm5+jp6uvs7e7v8PHy8/T19vf4+fr7/P3+/w==";

TEST(Base64, EncodesInEachAlphabet) {
    struct Case {
        std::string bytes;
        Base64::Alphabet alphabet;
        std::string encoded;
    };
    using enum Base64::Alphabet;
    // The bytes FB FF BF split into the six-bit values 62, 63, 62, 63, the two places where the
    // alphabets differ. They give +/+/ in standard, -_-_ in url and +,+, in mailboxName. Only the
    // standard alphabet pads, so FF FE ends after three characters in the others.
    const Case cases[] = {
        {"", standard, ""},
        {"f", standard, "Zg=="},
        {"fo", standard, "Zm8="},
        {"foo", standard, "Zm9v"},
        {"", url, ""},
        {"f", url, "Zg"},
        {"fo", url, "Zm8"},
        {"foo", url, "Zm9v"},
        {"foob", url, "Zm9vYg"},
        {"\xfb\xff\xbf", url, "-_-_"},
        {"\xff\xfe", url, "__4"},
        {"\xfb\xff\xbf", standard, "+/+/"},
        {"\xfb\xff\xbf", mailboxName, "+,+,"},
        {"\xff\xfe", mailboxName, ",,4"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Base64::encode(bytesOf(c.bytes), c.alphabet), c.encoded) << c.encoded;
    EXPECT_EQ(Base64::encode(bytesOf(everyByteValue())), everyByteValueEncoded);
}

TEST(Base64, EncodesLinesJoinedWithCRLF) {
    EXPECT_EQ(Base64::encodeLines(bytesOf(""), 76), "");
    EXPECT_EQ(Base64::encodeLines(bytesOf("foobar"), 8), "Zm9vYmFy");
    // A width of 8 holds six bytes, so the seventh starts a new line. The break goes between lines
    // only: the text above fills its line exactly and gets none after it.
    EXPECT_EQ(Base64::encodeLines(bytesOf("foobarf"), 8), "Zm9vYmFy\r\nZg==");
    EXPECT_EQ(Base64::encodeLines(bytesOf("foobarfoobar"), 4), "Zm9v\r\nYmFy\r\nZm9v\r\nYmFy");
}

TEST(Base64, StrictDecodingTakesOnlyTheOneTextOfEachByteString) {
    struct Case {
        std::string text;
        Base64::Alphabet alphabet;
        std::optional<std::string> bytes;
    };
    using enum Base64::Alphabet;
    // In Zm9vYh== the h carries the bits 100001, of which the last four belong to no byte.
    // Ignoring them would give foob, the same as Zm9vYg==, so two texts would stand for one value.
    const Case cases[] = {
        {"Zm9vYg==", standard, "foob"},
        {"", standard, ""},
        {"Zm9vYg=", standard, std::nullopt},   // padding cut short
        {"Zm9vYh==", standard, std::nullopt},  // left-over bits not zero
        {"Zm9v YmE=", standard, std::nullopt}, // a blank
        {"Zm9vYg", standard, std::nullopt},    // padding missing
        {"Zg=A", standard, std::nullopt},      // padding inside
        {"A===", standard, std::nullopt},      // six bits alone
        {"-_-_", standard, std::nullopt},
        {"+,+,", mailboxName, "\xfb\xff\xbf"},
        {"//4", mailboxName, std::nullopt},
        {"Zg==", mailboxName, std::nullopt}, // no padding in mailbox names
        {"-_-_", url, "\xfb\xff\xbf"},
        {"+/+/", url, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(textOf(Base64::decode(c.text, c.alphabet)), c.bytes) << c.text;
    EXPECT_EQ(textOf(Base64::decode(everyByteValueEncoded)), everyByteValue());
}

TEST(Base64, DecodingMailSkipsBytesOutsideTheAlphabetAndRejectsWhatCannotBeBytes) {
    // Skipping blanks, line breaks and the star leaves SGVsbG8, which is complete without its
    // padding. A lone Q holds six bits, too few for a byte, so the whole text is rejected.
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"SGVsbG8=", "Hello"},
        {"SGVs\r\nbG8=", "Hello"},
        {"SG Vs*bG8", "Hello"}, // missing padding, stray characters
        {"SGk", "Hi"},
        {"", ""},
        {"Q", std::nullopt},        // one stray character
        {"SGk=SGk=", std::nullopt}, // data after padding
        {"QUJD", "ABC"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(textOf(Base64::decodeSkippingOthers(bytesOf(in))), out) << in;
    EXPECT_EQ(textOf(Base64::decodeSkippingOthers(bytesOf(everyByteValueEncoded))), everyByteValue());
}

TEST(Base64, DecodingAChallengeSkipsJunkAndStopsAtPadding) {
    // Without the blanks the first text is Zm9vYmE=, which gives fooba. A lone Q gives an empty
    // result here, where the mail decoder above reports failure.
    const std::pair<std::string, std::string> cases[] = {
        {"Zm9v\r\n Ym E=", "fooba"},
        {"Zm9vYg==Zm9v", "foob"},
        {"Q", ""},
        {"*!", ""},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(textOf(Base64::decodeUpToPadding(in)), out) << in;
}

} // namespace
} // namespace tolmo
