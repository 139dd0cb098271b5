#include "TolmoCommandBar/CommandText.h"

#include <gtest/gtest.h>

using namespace tolmo;
using Words = std::vector<std::string>;

TEST(CommandTextTest, WordsAreLowerCasedAndCutAtTheSpaceOnly) {
    struct Case {
        const char* text;
        Words words;
    } cases[] = {
        {"", {}},
        {"   ", {}},
        {"Get  MAIL ", {"get", "mail"}},
        {"  reply all", {"reply", "all"}},
        {"get\tmail", {"get\tmail"}},                               // a tab is part of a word
        {"get\u00A0mail", {"get\u00A0mail"}},                       // so is a no-break space
        {"\u0130stanbul", {"i\u0307stanbul"}},                      // the default mapping, not a Turkish one
        {"\u039F\u0394\u039F\u03A3", {"\u03BF\u03B4\u03BF\u03C2"}}, // final sigma
        {"Caf\u0065\u0301", {"caf\u00E9"}},                         // composed, so equivalent texts are equal
    };
    for (const auto& c : cases)
        EXPECT_EQ(CommandText::words(c.text), c.words) << c.text;
}

TEST(CommandTextTest, APrefixEndsBetweenWholeCharacters) {
    struct Case {
        const char* text;
        const char* prefix;
        bool begins;
    } cases[] = {
        {"archive", "", true},         {"archive", "arch", true},
        {"archive", "archive", true},  {"arch", "archive", false},
        {"archive", "Arch", false},    {"caf\u00E9", "caf", true},
        {"caf\u00E9", "cafe", false}, // é is one character, not e and a mark
        {"e\u0331x", "e", false},     // an e with a mark that has no composed form
        {"e\u0331x", "e\u0331", true}, {"\U0001F1EB\U0001F1F7x", "\U0001F1EB", false}, // half a flag
        {"\r\nx", "\r", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CommandText::beginsWith(c.text, c.prefix), c.begins) << c.text << " / " << c.prefix;
}

TEST(CommandTextTest, TrimmingTakesBlanksAndTabsButKeepsLineBreaks) {
    EXPECT_EQ(CommandText::trimmed(" \t\u3000 inbox  later\u00A0\t"), "inbox  later");
    EXPECT_EQ(CommandText::trimmed("\ninbox\n"), "\ninbox\n");
    EXPECT_EQ(CommandText::trimmed(" \t "), "");
}
