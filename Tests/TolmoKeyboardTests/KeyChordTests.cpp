/*
 * Exercises the chord type from its stored text to its matching rules: reading and writing the
 * text, making keys from single characters, equality and hashing, key equivalents and collisions.
 * Most tests are tables or loops that send a value through one conversion and back, so that a
 * reader and a writer which disagree show up. The chord helper turns a stored text into a chord
 * for the later tests, which therefore rely on the reading checked by the first ones. Bytes
 * outside ASCII are written as UTF-8 escapes.
 */
#include "KeyboardTesting.h"
#include "TolmoCommon/Keyboard/KeyChord.h"
#include "TolmoCommon/Keyboard/KeyPress.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <unordered_set>

using namespace tolmo;
using namespace tolmo::testing;
using Key = KeyChord::Key;

namespace {

// The last field differs from the first where reading normalises: modifiers out of order, a
// capital letter, or a character in another Unicode form.
struct StoredCase {
    const char* text;
    KeyChord chord;
    const char* writtenBack;
};

} // namespace

TEST(KeyChordTest, StoredTextsReadAsChordsAndWriteBackInTheStoredOrder) {
    // Modifiers are read in any order and written as cmd, ctrl, opt, shift. A plus sign both
    // separates and can be the key itself, so "cmd++" is command with the plus key and "+" alone
    // is that key unmodified.
    const StoredCase cases[] = {
        {"cmd+shift+k", {Key::character('k'), command | shift}, "cmd+shift+k"},
        {"shift+cmd+k", {Key::character('k'), command | shift}, "cmd+shift+k"},
        {"cmd+K", {Key::character('k'), command}, "cmd+k"},
        {"ctrl+opt+f5", {Key::function(5), control | option}, "ctrl+opt+f5"},
        {"shift+opt+ctrl+cmd+f24",
         {Key::function(24), command | control | option | shift},
         "cmd+ctrl+opt+shift+f24"},
        {"cmd+ctrl+opt+shift+1",
         {Key::character('1'), command | control | option | shift},
         "cmd+ctrl+opt+shift+1"},
        {"f1", {Key::function(1), none}, "f1"},
        {"return", {Key::returnKey(), none}, "return"},
        {"space", {Key::space(), none}, "space"},
        {"forwarddelete", {Key::forwardDelete(), none}, "forwarddelete"},
        {"delete", {Key::deleteKey(), none}, "delete"},
        {"home", {Key::home(), none}, "home"},
        {"end", {Key::end(), none}, "end"},
        {"pageup", {Key::pageUp(), none}, "pageup"},
        {"cmd+pagedown", {Key::pageDown(), command}, "cmd+pagedown"},
        {"+", {Key::symbol("+"), none}, "+"},
        {"cmd++", {Key::symbol("+"), command}, "cmd++"},
        {"cmd+shift++", {Key::symbol("+"), command | shift}, "cmd+shift++"},
        {"cmd+/", {Key::symbol("/"), command}, "cmd+/"},
        {"opt+[", {Key::symbol("["), option}, "opt+["},
        {"\xC3\xA9", {Key::symbol("\xC3\xA9"), none}, "\xC3\xA9"},     // é is a symbol, not a letter
        {"e\xCC\x81", {Key::symbol("\xC3\xA9"), none}, "\xC3\xA9"},    // e and a combining acute: the same é
        {"cmd+\xE2\x84\xAA", {Key::character('k'), command}, "cmd+k"}, // the Kelvin sign is canonically K
        {"j", {Key::character('j'), none}, "j"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto read = KeyChord::fromStoredText(c.text);
        ASSERT_TRUE(read);
        EXPECT_EQ(*read, c.chord);
        EXPECT_EQ(read->storedText(), c.writtenBack);
        // Written text must read back to the same chord, even where it differs from the text first
        // read.
        EXPECT_EQ(KeyChord::fromStoredText(read->storedText()), read);
    }
}

TEST(KeyChordTest, TextsThatAreNoChordAreRefused) {
    // The refusals draw the limits of the format: a modifier may occur once, names are matched in
    // lower case, and a function number lies from 1 to 24 without sign or leading zero. A single
    // capital letter is accepted elsewhere, as in "cmd+K", but "cmd+F1" is not. The 23-digit
    // number must be refused rather than wrap round to a valid key.
    const char* refused[] = {
        "",
        "++",
        "+k",
        "k+",
        "cmd+",
        "cmd++k",
        "cmd+cmd+k",
        "Cmd+k",
        "cmd+F1",
        "cmd+Return",
        "cmd+ k",
        "meta+k",
        "f25",
        "f0",
        "f01",
        "f+1",
        "f-1",
        "F1",
        "f99999999999999999999999",
        " ",
        "\t",
        "cmd+\n",
        "\x7F",
        "\xEE\x80\x80", // a private-use character
        "\xF0\x9F\x8F", // a cut-off UTF-8 sequence
        "\xFF",
        "ab",
        "cmd+shift+opt+ctrl+cmd+k",
        "shift+",
    };
    for (const char* text : refused)
        EXPECT_FALSE(KeyChord::fromStoredText(text)) << text;
    // A stored name of one blank is no key, while the space key has its name.
    EXPECT_FALSE(Key::fromStoredName(" "));
    EXPECT_EQ(Key::fromStoredName("space"), Key::space());
}

TEST(KeyChordTest, EveryChordTheProgramMakesReadsBackFromItsStoredText) {
    std::vector<Key> keys{Key::returnKey(), Key::space(),     Key::forwardDelete(),   Key::deleteKey(),
                          Key::home(),      Key::end(),       Key::pageUp(),          Key::pageDown(),
                          Key::symbol("+"), Key::symbol("?"), Key::symbol("\xC3\x9F")};
    for (char c = 'a'; c <= 'z'; ++c)
        keys.push_back(Key::character(c));
    for (char c = '0'; c <= '9'; ++c)
        keys.push_back(Key::character(c));
    // Both bounds are keys themselves, hence the inclusive comparison.
    for (std::int64_t n = Key::firstFunctionKey; n <= Key::lastFunctionKey; ++n)
        keys.push_back(Key::function(n));
    for (const auto& key : keys) {
        // Four modifier flags have 16 combinations, so the raw values 0 to 15 run from no modifier
        // to all of them.
        for (std::int64_t bits = 0; bits < 16; ++bits) {
            KeyChord made{key, KeyChord::Modifiers(bits)};
            EXPECT_EQ(KeyChord::fromStoredText(made.storedText()), made) << made.storedText();
        }
    }
}

TEST(KeyChordTest, OneCharacterReadsAsALetterOrDigitOrSymbolOrNothing) {
    EXPECT_EQ(Key::fromCharacter("A"), Key::character('a'));
    EXPECT_EQ(Key::fromCharacter("7"), Key::character('7'));
    EXPECT_EQ(Key::fromCharacter("?"), Key::symbol("?"));
    EXPECT_EQ(Key::fromCharacter("\xC3\x9F"), Key::symbol("\xC3\x9F")); // ß
    EXPECT_EQ(Key::fromCharacter("\xD9\xA3"), Key::symbol("\xD9\xA3")); // an Arabic-Indic digit
    // Two regional indicators, eight bytes in all, form one flag. What counts is one character as
    // a reader sees it, not one scalar or one byte.
    EXPECT_EQ(Key::fromCharacter("\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA"),
              Key::symbol("\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA"));
    // Blanks are refused here although the space key exists: it is reached by its name, or by a
    // press of the space scalar. CR LF and "ab" show that neither a line end nor two characters
    // make a key.
    for (const char* nothing : {"", " ", "\t", "\n", "\r\n", "\x01", "\xC2\xA0" /* no-break space */,
                                "\xEE\x80\x80" /* private use */, "\xF4\x8F\xBF\xBF" /* unassigned */, "ab"})
        EXPECT_FALSE(Key::fromCharacter(nothing)) << nothing;
}

TEST(KeyChordTest, ACharacterLongerThanAnyKeysIsNoKey) {
    // A family of four with skin tones, joined: 41 bytes, one character.
    const std::string family = "\xF0\x9F\x91\xA8\xF0\x9F\x8F\xBB\xE2\x80\x8D\xF0\x9F\x91\xA9\xF0\x9F\x8F\xBB"
                               "\xE2\x80\x8D\xF0\x9F\x91\xA7\xF0\x9F\x8F\xBB\xE2\x80\x8D\xF0\x9F\x91\xA6"
                               "\xF0\x9F\x8F\xBB";
    // A length limit must leave room for characters like this one, which people can really type.
    EXPECT_EQ(Key::fromCharacter(family), Key::symbol(family));
    std::string piled = "e";
    // Starting from one byte and adding two each time, the loop ends at exactly 65 bytes with 32
    // accents. It is still a single character, so only its length can rule it out.
    while (piled.size() < 65)
        piled += "\xCC\x81"; // combining acute accents
    EXPECT_FALSE(Key::fromCharacter(piled));
    EXPECT_FALSE(KeyChord::fromStoredText("cmd+" + piled));
}

TEST(KeyChordTest, KeysOfOneCaseAndPayloadAreEqualAndHashAlike) {
    // The same letter held as a character and as a symbol gives two different keys, because the
    // case counts as well as the payload.
    EXPECT_NE(Key::character('a'), Key::symbol("a"));
    EXPECT_EQ(Key::character('A'), Key::character('a'));
    EXPECT_EQ(Key::symbol("e\xCC\x81"), Key::symbol("\xC3\xA9"));
    EXPECT_NE(Key::function(1), Key::function(2));
    std::unordered_set<KeyChord> chords{chord("cmd+k"), chord("cmd+K"), chord("cmd+shift+k"),
                                        chord("e\xCC\x81"), chord("\xC3\xA9")};
    // Five texts make three chords: the capital K folds into the small one, and the two spellings
    // of é become the same symbol. Hashing has to work on the normalised form for this to hold.
    EXPECT_EQ(chords.size(), 3u);
}

TEST(KeyChordTest, ChordsWithoutCommandOrControlTypeText) {
    EXPECT_TRUE(chord("j").typesText());
    // Option and shift choose another character on the keyboard, so a chord with only these still
    // types.
    EXPECT_TRUE(chord("opt+shift+j").typesText());
    EXPECT_FALSE(chord("cmd+j").typesText());
    EXPECT_FALSE(chord("ctrl+j").typesText());
}

TEST(KeyChordTest, TheKeyEquivalentIsWhatAPressOfTheKeyProduces) {
    EXPECT_EQ(Key::character('k').keyEquivalent(), "k");
    EXPECT_EQ(Key::symbol("?").keyEquivalent(), "?");
    // Function key n has the scalar 0xF704 + n - 1, so key 3 gives 0xF706 and key 24 gives 0xF71B.
    EXPECT_EQ(Key::function(3).keyEquivalent(), "\xEF\x9C\x86");  // U+F706
    EXPECT_EQ(Key::function(24).keyEquivalent(), "\xEF\x9C\x9B"); // U+F71B
    for (const auto& key : {Key::character('k'), Key::symbol("/"), Key::function(1), Key::function(24),
                            Key::returnKey(), Key::space(), Key::forwardDelete(), Key::deleteKey(),
                            Key::home(), Key::end(), Key::pageUp(), Key::pageDown()}) {
        auto equivalent = key.keyEquivalent();
        // Stops the test before the empty optional would be dereferenced on the next line.
        ASSERT_TRUE(equivalent) << key.storedName();
        // A press of the equivalent must read as the key it came from, which ties this conversion
        // to the tables that KeyPress reads by.
        EXPECT_EQ((KeyPress{*equivalent, command}.reading()), KeyPress::Reading::of(key)) << key.storedName();
    }
}

TEST(KeyChordTest, AFunctionKeyBeyondUnicodeHasNoKeyEquivalentWhateverItsNumber) {
    constexpr auto largest = std::numeric_limits<std::int64_t>::max();
    constexpr auto smallest = std::numeric_limits<std::int64_t>::min();
    // With the scalar at 0xF704 + n - 1, these numbers hit the edges: 0x10FFFF - 0xF704 + 2 lands
    // on 0x110000, one past the last code point, -0xF704 lands on -1, and 0xD800 - 0xF704 + 1
    // lands on a surrogate. For the largest and smallest numbers the sum itself could overflow, so
    // the range has to be judged without relying on it.
    for (std::int64_t number :
         {largest, smallest, std::int64_t{0x10FFFF}, std::int64_t{0x10FFFF - 0xF704 + 2},
          std::int64_t{-0xF704}, std::int64_t{0xD800 - 0xF704 + 1}})
        EXPECT_FALSE(Key::function(number).keyEquivalent()) << number;
    // This number lands on 0x10FFFF exactly, the last code point, and so still has an equivalent.
    EXPECT_TRUE(Key::function(0x10FFFF - 0xF704 + 1).keyEquivalent());
    // The stored name and the reading of any number are plain text, never an overflow.
    EXPECT_EQ(Key::function(smallest).storedName(), "f-9223372036854775808");
    // A key can be made with any number, but only those in the stored range read back.
    EXPECT_FALSE(KeyChord::fromStoredText(Key::function(smallest).storedName()));
}

TEST(KeyChordTest, ChordsCollideWhenOnePressWouldSelectBoth) {
    // Shift is left out of account for symbols, so both chords answer to one press, whichever side
    // asks. For the letter k shift counts and the two stay apart. The slash and the question mark
    // are different symbols, even where one physical key makes both.
    EXPECT_TRUE(chord("cmd+/").collides(chord("cmd+shift+/")));
    EXPECT_TRUE(chord("cmd+shift+/").collides(chord("cmd+/")));
    EXPECT_TRUE(chord("cmd+k").collides(chord("cmd+k")));
    EXPECT_FALSE(chord("cmd+k").collides(chord("cmd+shift+k")));
    EXPECT_FALSE(chord("cmd+/").collides(chord("ctrl+/")));
    EXPECT_FALSE(chord("cmd+/").collides(chord("cmd+?")));
}
