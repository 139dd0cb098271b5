/*
 * Decodes quoted-printable text and compares the result as strings, malformed escapes included,
 * which must come through unchanged.
 */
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

TEST(QuotedPrintable, decodesEscapesAndSoftBreaksAndKeepsEverythingElse) {
    // In "==41" the first = is followed by "=4", which is no hex pair, so it stays; the second
    // takes 41 and gives A.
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

} // namespace
