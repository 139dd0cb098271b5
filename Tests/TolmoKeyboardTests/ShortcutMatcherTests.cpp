/*
 * Checks which bindings a key press selects, and two rules of the binding itself. Presses go
 * through matched, which hands the matcher the window's scopes and whether the focus is in text,
 * then reduces the result to ids so that order and repeats can be compared. A binding is selected
 * when it shares a scope with the window and one of its chords fits the press. The last two tests
 * need no press: they cover the chord for a menu and the raw values of groups.
 */
#include "ShortcutBindingsTesting.h"
#include "TolmoCommon/Keyboard/ShortcutMatcher.h"

#include <gtest/gtest.h>

using namespace tolmo;
using namespace tolmo::testing;

namespace {

using Strings = std::vector<std::string>;

Strings matched(const KeyPress& press, const std::vector<ShortcutBinding>& bindings, bool textFocused = false,
                ShortcutScope scopes = ShortcutScope::global | ShortcutScope::mailList) {
    return ids(ShortcutMatcher::bindings(press, bindings, scopes, textFocused));
}

} // namespace

// The text "jj" is not read as "j", although the binding holds that key: a press of two characters
// fits no chord.
TEST(ShortcutMatcherTest, KeysThatAreNeverBoundSelectNothing) {
    std::vector<ShortcutBinding> bindings{binding("everything", {"return", "space", "j", "cmd+j"})};
    for (const auto& press :
         {KeyPress{KeyPress::ModifierAlone{}, command}, KeyPress::ofScalar(SpecialKeyScalar::escape, {}),
          KeyPress::ofScalar(SpecialKeyScalar::tab, {}), KeyPress::ofScalar(SpecialKeyScalar::backTab, shift),
          KeyPress::ofScalar(SpecialKeyScalar::upArrow, {}),
          KeyPress::ofScalar(SpecialKeyScalar::leftArrow, {}), press(""), press("jj")})
        EXPECT_TRUE(matched(press, bindings).empty());
}

// One shared scope bit is enough: "message" is selected in a window with global and composeOpen,
// though messageOpen is missing there.
TEST(ShortcutMatcherTest, OnlyBindingsWithChordsInTheWindowsScopesAreSelected) {
    std::vector<ShortcutBinding> bindings{
        binding("unbound", {}),
        binding("composer", {"cmd+j"}, ShortcutScope::composeOpen),
        binding("message", {"cmd+j"}, ShortcutScope::messageOpen | ShortcutScope::composeOpen),
        binding("list", {"cmd+j"}, ShortcutScope::mailList),
    };
    EXPECT_EQ(matched(press("j", command), bindings), Strings{"list"});
    EXPECT_EQ(
        matched(press("j", command), bindings, false, ShortcutScope::global | ShortcutScope::composeOpen),
        (Strings{"composer", "message"}));
}

// The rule looks at the chord pressed, not at the binding as a whole: "either" still answers cmd+j
// in a text field but gives up its plain j there.
TEST(ShortcutMatcherTest, WithTheFocusInTextOnlyChordsWithCommandOrControlCount) {
    std::vector<ShortcutBinding> bindings{
        binding("plain", {"j"}),       binding("shifted", {"shift+j"}), binding("optioned", {"opt+j"}),
        binding("command", {"cmd+j"}), binding("control", {"ctrl+j"}),  binding("either", {"j", "cmd+j"}),
    };
    const struct {
        KeyPress press;
        Strings unfocused, focused;
    } cases[] = {
        {press("j"), {"plain", "either"}, {}},
        {press("J", shift), {"shifted"}, {}},
        {press("j", option), {"optioned"}, {}},
        {press("j", command), {"command", "either"}, {"command", "either"}},
        {press("j", control), {"control"}, {"control"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(matched(c.press, bindings, false), c.unfocused);
        EXPECT_EQ(matched(c.press, bindings, true), c.focused);
    }
}

// One press of "?" fits both chords of "second", yet it is listed once. Shift makes no difference
// to a symbol but does to a letter, so cmd+k does not select cmd+shift+k.
TEST(ShortcutMatcherTest, EachBindingComesOnceInTheGivenOrder) {
    std::vector<ShortcutBinding> bindings{
        binding("second", {"cmd+?", "cmd+shift+?"}),
        binding("first", {"cmd+?"}),
        binding("letter", {"cmd+shift+k"}),
    };
    EXPECT_EQ(matched(press("?", command | shift), bindings), (Strings{"second", "first"}));
    EXPECT_EQ(matched(press("?", command), bindings), (Strings{"second", "first"}));
    EXPECT_EQ(matched(press("k", command), bindings), Strings{});
    EXPECT_EQ(matched(press("K", command | shift), bindings), Strings{"letter"});
}

// Plain, shift and option chords are passed over, so k gives way to cmd+k and opt+k to ctrl+j; a
// binding with nothing else has no menu chord.
TEST(ShortcutBindingTest, TheMenuChordIsTheFirstThatWouldNotTypeText) {
    EXPECT_EQ(binding("b", {"k", "cmd+k", "ctrl+j"}).menuChord(), chord("cmd+k"));
    EXPECT_EQ(binding("b", {"opt+k", "ctrl+j"}).menuChord(), chord("ctrl+j"));
    EXPECT_FALSE(binding("b", {"k", "shift+opt+k"}).menuChord());
    EXPECT_FALSE(binding("b", {}).menuChord());
}

TEST(ShortcutBindingTest, GroupsAreMadeOnlyFromTheirExactRawValues) {
    for (auto group : ShortcutBinding::allGroups)
        EXPECT_EQ(ShortcutBinding::groupWithRawValue(ShortcutBinding::rawValue(group)), group);
    EXPECT_FALSE(ShortcutBinding::groupWithRawValue("Mail"));
    EXPECT_FALSE(ShortcutBinding::groupWithRawValue(""));
}
