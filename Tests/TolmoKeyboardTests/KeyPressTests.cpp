/*
 * Checks how a key press is read and when it matches a chord. The first two tests turn characters
 * or scalars into a reading: a key, a named kind such as escape or arrow, or unnamed. The last one
 * sets presses against chords read from stored text, where the modifiers come into play as well as
 * the key.
 */
#include "KeyboardTesting.h"
#include "TolmoCommon/Keyboard/KeyPress.h"

#include <gtest/gtest.h>

using namespace tolmo;
using namespace tolmo::testing;
using Key = KeyChord::Key;
using Reading = KeyPress::Reading;
using Kind = KeyPress::Reading::Kind;

TEST(KeyPressTest, EachSpecialScalarHasItsReading) {
    // Several scalars may share a reading: tab and back tab, the four arrows, carriage return and
    // enter. Function keys are counted from f1 at 0xF704, so 0xF70F is key 12 and 0xF71B key 24,
    // the last one; the next scalar is unnamed.
    const struct {
        char32_t scalar;
        Reading reading;
    } cases[] = {
        {SpecialKeyScalar::escape, Reading::of(Kind::escape)},
        {SpecialKeyScalar::tab, Reading::of(Kind::tab)},
        {SpecialKeyScalar::backTab, Reading::of(Kind::tab)},
        {SpecialKeyScalar::upArrow, Reading::of(Kind::arrow)},
        {SpecialKeyScalar::downArrow, Reading::of(Kind::arrow)},
        {SpecialKeyScalar::leftArrow, Reading::of(Kind::arrow)},
        {SpecialKeyScalar::rightArrow, Reading::of(Kind::arrow)},
        {SpecialKeyScalar::f1, Reading::of(Key::function(1))},
        {0xF70F, Reading::of(Key::function(12))},
        {0xF71B, Reading::of(Key::function(24))},
        {0xF71C, Reading::of(Kind::unnamed)}, // F25: private use, in neither table
        {0xE000, Reading::of(Kind::unnamed)},
        {SpecialKeyScalar::carriageReturn, Reading::of(Key::returnKey())},
        {SpecialKeyScalar::enter, Reading::of(Key::returnKey())},
        {SpecialKeyScalar::deleteBackward, Reading::of(Key::deleteKey())},
        {SpecialKeyScalar::deleteForward, Reading::of(Key::forwardDelete())},
        {SpecialKeyScalar::home, Reading::of(Key::home())},
        {SpecialKeyScalar::end, Reading::of(Key::end())},
        {SpecialKeyScalar::pageUp, Reading::of(Key::pageUp())},
        {SpecialKeyScalar::pageDown, Reading::of(Key::pageDown())},
        {SpecialKeyScalar::space, Reading::of(Key::space())}, // although a blank is no key as a character
        {0x01, Reading::of(Kind::unnamed)},
        {U'K', Reading::of(Key::character('k'))},
        {U'/', Reading::of(Key::symbol("/"))},
        {U'\u00E9', Reading::of(Key::symbol("\xC3\xA9"))},
    };
    for (const auto& c : cases) {
        // Held modifiers must not alter the reading. A capital K reads as the letter k even with
        // no shift held.
        for (auto held : {none, shift, command | shift}) {
            auto reading = KeyPress::ofScalar(c.scalar, held).reading();
            EXPECT_EQ(reading, c.reading) << std::hex << static_cast<unsigned>(c.scalar);
        }
    }
}

TEST(KeyPressTest, PressesOfNoneOrSeveralScalarsOrOnlyAModifierAreNoKey) {
    EXPECT_EQ(press("").reading(), Reading::of(Kind::unnamed));
    EXPECT_EQ(press("ab").reading(), Reading::of(Kind::unnamed));
    // A press must hold exactly one scalar. The accented e here is two, so it is unnamed, though
    // the same bytes in a stored chord are composed into one symbol.
    EXPECT_EQ(press("e\xCC\x81").reading(), Reading::of(Kind::unnamed)); // a letter and a combining accent
    EXPECT_EQ(press("\xFF").reading(), Reading::of(Kind::unnamed));
    KeyPress modifier{KeyPress::ModifierAlone{}, command | shift};
    EXPECT_EQ(modifier.reading(), Reading::of(Kind::modifierAlone));
    // The modifiers are kept although the press has no key.
    EXPECT_EQ(modifier.modifiers, command | shift);
}

TEST(KeyPressTest, APressMatchesAChordOfItsKeyWithShiftAsideOnlyForSymbols) {
    // A question mark usually needs shift to be typed, so shift is disregarded for symbols on
    // either side: in the press or in the chord. Option still counts, and for letters and function
    // keys shift does too. The scalar f1 + 4 is function key 5.
    const struct {
        KeyPress press;
        const char* chord;
        bool matches;
    } cases[] = {
        {press("K", command | shift), "cmd+shift+k", true},
        {press("K", command | shift), "cmd+k", false},
        {press("k", command), "cmd+shift+k", false},
        {press("?", command | shift), "cmd+?", true},
        {press("?", command), "cmd+?", true},
        {press("?", command), "cmd+shift+?", true},
        {press("/", command | shift), "cmd+?", false},
        {press("?", command | option), "cmd+?", false},
        {KeyPress::ofScalar(SpecialKeyScalar::f1 + 4, command), "cmd+f5", true},
        {KeyPress::ofScalar(SpecialKeyScalar::f1 + 4, command | shift), "cmd+f5", false},
        {KeyPress::ofScalar(SpecialKeyScalar::enter, none), "return", true},
        {KeyPress::ofScalar(SpecialKeyScalar::escape, none), "return", false},
        {KeyPress::ofScalar(SpecialKeyScalar::tab, none), "j", false},
        {KeyPress{KeyPress::ModifierAlone{}, command}, "cmd+k", false},
        {press("j"), "j", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(chord(c.chord).matches(c.press), c.matches) << c.chord;
}
