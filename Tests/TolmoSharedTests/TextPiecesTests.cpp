/*
 * Checks splitting text at a separator and replacing text in place, mainly where separators touch,
 * matches overlap or an input is empty.
 */
#include "TolmoShared/TextPieces.h"

#include <gtest/gtest.h>

namespace tolmo {
namespace {

TEST(TextPieces, PiecesBetweenSeparatorsLeaveOutEmptyOnes) {
    using Pieces = std::vector<std::string_view>;
    EXPECT_EQ(nonEmptyPieces("a.b.c", '.'), (Pieces{"a", "b", "c"}));
    // Separators at the start, at the end or side by side produce no empty pieces.
    EXPECT_EQ(nonEmptyPieces("..a...b.", '.'), (Pieces{"a", "b"}));
    EXPECT_EQ(nonEmptyPieces("", '.'), Pieces{});
    EXPECT_EQ(nonEmptyPieces("...", '.'), Pieces{});
    EXPECT_EQ(nonEmptyPieces("abc", '.'), (Pieces{"abc"}));
}

TEST(TextPieces, ReplacesFromTheLeftWithoutSearchingWhatItWrote) {
    struct Case {
        std::string text, from, to, replaced;
    };
    // In aaa the match at 0 uses two characters and leaves one a, giving ba. Replacing token by
    // [token] would never end if the new text were searched again. An empty search text changes
    // nothing.
    const Case cases[] = {
        {"a&b&c", "&", "&amp;", "a&amp;b&amp;c"},
        {"aaa", "aa", "b", "ba"},
        {"line\r\n\r\nend", "\r\n", "\n", "line\n\nend"},
        {"token token", "token", "[token]", "[token] [token]"},
        {"nothing", "x", "y", "nothing"},
        {"kept", "", "y", "kept"},
        {"", "x", "y", ""},
    };
    // Taken by copy, because replaceAll edits its text in place and the table is const.
    for (auto c : cases) {
        replaceAll(c.text, c.from, c.to);
        EXPECT_EQ(c.text, c.replaced) << c.from;
    }
}

} // namespace
} // namespace tolmo
