#include "TolmoCommon/Kit/Initials.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <string>

namespace tolmo {
namespace {

struct Person {
    std::optional<std::string> name;
    std::string address;
    std::string letters;
    int hue;
};

TEST(Initials, LettersAndHueFromNameOrAddress) {
    for (const Person& p : {
             Person{"Ada Lovelace", "ada@x.org", "AL", 235},
             Person{"ada", "z@x.org", "AD", 294},
             Person{"x", "z@x.org", "X", 120},
             Person{"Jean-Luc Picard", "z@x.org", "JP", 116},
             // Quotes and the blanks around them go; the name stays whole inside.
             Person{" \t\"Ada Lovelace\" ", "z@x.org", "AL", 235},
             Person{"\" Ada Lovelace \"", "z@x.org", "AL", 29},
             // A name of blanks or quotes only falls back to the address's local part.
             Person{"   ", " j.doe@x.org ", "JD", 14},
             Person{"\"\"", "x@y.org", "X", 120},
             Person{std::nullopt, "j.doe@x.org", "JD", 14},
             // An address that begins with "@" stays whole, so its first piece begins with "@".
             Person{std::nullopt, "@example.org", "@O", 16},
             // The full upper-case mapping: one sharp s gives two letters.
             Person{"ß", "z@x.org", "SS", 223},
             Person{std::nullopt, "", "?", 0},
             Person{"", "", "?", 0},
             // Separators alone give no letters, but they are the display text.
             Person{"...", "", "?", 318},
         }) {
        const std::string label = p.name.value_or("<none>") + " / " + p.address;
        EXPECT_EQ(Initials::of(p.name, p.address), p.letters) << label;
        EXPECT_EQ(Initials::hue(p.name, p.address), p.hue) << label;
    }
}

TEST(Initials, LettersAreWholeCharacters) {
    // "E" with a combining acute accent, and a flag made of two code points.
    EXPECT_EQ(Initials::of("E\xCC\x81mile Zola", ""), "E\xCC\x81Z");
    EXPECT_EQ(Initials::of("\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA team", ""), "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAAT");
    EXPECT_EQ(Initials::of("\xC3\xA9lodie", ""), "\xC3\x89L");
}

// Controls, format and private-use characters, unassigned code points and marks with nothing to sit on
// are no letters: they are skipped, and a name of nothing else leaves the letters to the address.
TEST(Initials, SkipsWhatIsNoLetter) {
    const std::pair<std::string, std::string> cases[] = {
        {"\x1B[31mRed", "[3"},
        {"\x1B"
         "Ada \x1B"
         "Lovelace",
         "AL"},
        {"\xE2\x80\x8B"
         "Ada \xE2\x80\x8F"
         "Lovelace",
         "AL"}, // a zero-width space, a right-to-left mark
        {"\xEF\xBB\xBF"
         "ada",
         "AD"}, // a byte order mark
        {"\xEE\x80\x80"
         "Ada",
         "AD"}, // private use
        {"\xCD\xB8"
         "Ada",
         "AD"}, // U+0378, unassigned
        {"\xCC\x81"
         "Ada",
         "AD"},                          // a combining accent at the start
        {"Ada \xCC\x81 Lovelace", "AL"}, // one after a blank
        {"E\xCC\x81mile", "E\xCC\x81M"}, // one on its letter stays
        {"\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBB dev", "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBB"
                                                             "D"},
        {"\x1B\x07", "JD"},
        {"\xE2\x80\x8B", "JD"},
    };
    for (const auto& [name, letters] : cases)
        EXPECT_EQ(Initials::of(name, "j.doe@x.org"), letters) << name;
    EXPECT_EQ(Initials::of(std::nullopt, "\x1B\x1B@x.org"), "?");
}

TEST(Initials, HueOfAnyTextStaysInRange) {
    const std::string longName(10000, '\xFF'); // invalid UTF-8 reads as replacement characters
    const int hue = Initials::hue(longName, "");
    EXPECT_GE(hue, 0);
    EXPECT_LT(hue, 360);
    EXPECT_EQ(Initials::colour(0), DataColour::hsl(0, 0.52, 0.55));
}

TEST(InitialsAvatar, LetterSizeIsAThirdOfTheDiscRounded) {
    EXPECT_EQ(InitialsAvatar::letterSize(28), 10);
    EXPECT_EQ(InitialsAvatar::letterSize(32), 12);
    EXPECT_EQ(InitialsAvatar::letterSize(12.5), 5); // 4.5 rounds away from zero
    for (double bad : {0.0, -28.0, std::numeric_limits<double>::infinity(), std::nan("")})
        EXPECT_EQ(InitialsAvatar::letterSize(bad), 0) << bad;
}

} // namespace
} // namespace tolmo
