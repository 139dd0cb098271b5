/*
 * Checks three percent encoders that differ in the characters they leave alone, and the one
 * decoder that reverses escapes or refuses the whole text.
 */
#include "TolmoShared/PercentEncoding.h"

#include <gtest/gtest.h>

namespace tolmo {
namespace {

TEST(PercentEncoding, EachEncodingKeepsItsOwnCharacters) {
    struct Case {
        std::string text;
        std::string alphanumeric, unreserved, queryComponent;
    };
    // Each row gives one text and its three encodings. The alphanumeric form escapes even - . _ ~,
    // the unreserved form keeps those, and the query form also keeps : and /. All work byte by
    // byte, so é becomes the two escapes %C3%A9, and a space becomes %20, never a plus sign.
    const Case cases[] = {
        {"Az09", "Az09", "Az09", "Az09"},
        {"a-._~b", "a%2D%2E%5F%7Eb", "a-._~b", "a-._~b"},
        {"http://h/p", "http%3A%2F%2Fh%2Fp", "http%3A%2F%2Fh%2Fp", "http://h/p"},
        {"a b&c=d+e%", "a%20b%26c%3Dd%2Be%25", "a%20b%26c%3Dd%2Be%25", "a%20b%26c%3Dd%2Be%25"},
        {"\xC3\xA9\x7F", "%C3%A9%7F", "%C3%A9%7F", "%C3%A9%7F"},
        {"", "", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PercentEncoding::alphanumeric(c.text), c.alphanumeric) << c.text;
        EXPECT_EQ(PercentEncoding::unreserved(c.text), c.unreserved) << c.text;
        EXPECT_EQ(PercentEncoding::queryComponent(c.text), c.queryComponent) << c.text;
    }
}

TEST(PercentEncoding, DecodesEscapesOfEitherCaseAndRefusesBrokenOnes) {
    // A plus sign is not turned into a blank. In %%41 the first sign is followed by %4, which is
    // not hexadecimal, so the text is refused although a valid escape comes after it.
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"a%20b", "a b"},
        {"%c3%A9", "\xC3\xA9"},
        {"a+b", "a+b"},
        {"%00", std::string(1, '\0')},
        {"", ""},
        {"%", std::nullopt},
        {"a%4", std::nullopt},
        {"%4G", std::nullopt},
        {"%%41", std::nullopt},
        {"%G41", std::nullopt},
    };
    for (const auto& [text, decoded] : cases)
        EXPECT_EQ(PercentEncoding::decode(text), decoded) << text;
}

} // namespace
} // namespace tolmo
