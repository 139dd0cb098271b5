#include "TolmoMIME/Base64.h"
#include "TolmoMIME/QuotedPrintable.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

using namespace tolmo;

namespace {

std::string qp(std::string_view in) {
    Bytes out = QuotedPrintable::decode(bytesOf(in));
    return std::string(out.begin(), out.end());
}

std::optional<std::string> base64(std::string_view in) {
    auto out = Base64::decode(bytesOf(in));
    if (!out)
        return std::nullopt;
    return std::string(out->begin(), out->end());
}

TEST(QuotedPrintable, decodesEscapesAndSoftBreaksAndKeepsEverythingElse) {
    const std::pair<std::string, std::string> cases[] = {
        {"a=3Db", "a=b"},        {"one=\r\ntwo", "onetwo"},
        {"one=\ntwo", "onetwo"}, {"caf=C3=A9", "café"},
        {"caf=c3=a9", "café"},   {"end=4", "end=4"}, // one hex digit at the end
        {"x=ZZy", "x=ZZy"},                          // two non-hex letters
        {"cr=\rx", "cr=\rx"},                        // CR without LF
        {"end=", "end="},        {"trailing  \r\nline", "trailing  \r\nline"},
        {"==41", "=A"},          {"", ""},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(qp(in), out) << in;
}

TEST(Base64, skipsBytesOutsideTheAlphabetAndRejectsWhatCannotBeBytes) {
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
        EXPECT_EQ(base64(in), out) << in;
}

TEST(Base64, decodesEveryByteValue) {
    std::string all;
    for (int i = 0; i < 256; ++i)
        all.push_back(static_cast<char>(i));
    const char* encoded =
        "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4vMDEyMzQ1Njc4OTo7PD0+"
        "P0BBQkNERUZHSElKS0xNTk9QUVJTVFVWV1hZWltcXV5fYGFiY2RlZmdoaWprbG1ub3BxcnN0dXZ3eHl6e3x9fn+"
        "AgYKDhIWGh4iJiouMjY6PkJGSk5SVlpeYmZqbnJ2en6ChoqOkpaanqKmqq6ytrq+wsbKztLW2t7i5uru8vb6/"
        "wMHCw8TFxsfIycrLzM3Oz9DR0tPU1dbX2Nna29zd3t/g4eLj5OXm5+jp6uvs7e7v8PHy8/T19vf4+fr7/P3+/w==";
    EXPECT_EQ(base64(encoded), all);
}

} // namespace
