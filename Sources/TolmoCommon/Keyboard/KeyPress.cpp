/*
 * Classifies a key press by the text it produced and decides whether it selects a given chord. The
 * reading tries the keys that are never bound, then function and named keys, then ordinary
 * characters, and whatever is left is unnamed. Only a reading that carries a key can select a
 * chord.
 */
#include "TolmoCommon/Keyboard/KeyPress.h"

#include "TolmoCommon/Keyboard/NamedKeys.h"
#include "TolmoCommon/Keyboard/UnicodeCharacters.h"

namespace tolmo {
namespace {

using Kind = KeyPress::Reading::Kind;
using Key = KeyChord::Key;

// The keys that are never bound.
std::optional<KeyPress::Reading> reserved(char32_t scalar) {
    switch (scalar) {
    case SpecialKeyScalar::escape:
        return KeyPress::Reading::of(Kind::escape);
    case SpecialKeyScalar::tab:
    case SpecialKeyScalar::backTab:
        return KeyPress::Reading::of(Kind::tab);
    case SpecialKeyScalar::upArrow:
    case SpecialKeyScalar::downArrow:
    case SpecialKeyScalar::leftArrow:
    case SpecialKeyScalar::rightArrow:
        return KeyPress::Reading::of(Kind::arrow);
    default:
        return std::nullopt;
    }
}

// The function keys and the named keys.
std::optional<Key> special(char32_t scalar) {
    constexpr char32_t functionKeys = Key::lastFunctionKey - Key::firstFunctionKey + 1;
    // The range covers F1 to F24: 0xF71B is 23 past F1 and gives 24, and 0xF71C is outside.
    if (scalar >= SpecialKeyScalar::f1 && scalar < SpecialKeyScalar::f1 + functionKeys)
        return Key::function(static_cast<std::int64_t>(scalar - SpecialKeyScalar::f1) +
                             Key::firstFunctionKey);
    // Enter has its own scalar but no row in namedKeys, whose return row holds the carriage
    // return, so both are joined here into one key.
    if (scalar == SpecialKeyScalar::enter)
        return Key::returnKey();
    for (const auto& named : namedKeys)
        if (named.scalar == scalar)
            return Key::named(named.kind);
    return std::nullopt;
}

} // namespace

KeyPress KeyPress::ofScalar(char32_t scalar, KeyChord::Modifiers modifiers) {
    return {UnicodeCharacters::utf8(scalar), modifiers};
}

KeyPress::Reading KeyPress::reading() const {
    const auto* text = std::get_if<std::string>(&input);
    if (!text)
        return Reading::of(Kind::modifierAlone);
    auto scalar = UnicodeCharacters::onlyScalar(*text);
    if (!scalar)
        return Reading::of(Kind::unnamed);
    if (auto reading = reserved(*scalar))
        return *reading;
    // This has to come before fromCharacter, which refuses white space, control characters and
    // private-use scalars and would leave space, return and F1 unnamed.
    if (auto key = special(*scalar))
        return Reading::of(std::move(*key));
    if (auto key = Key::fromCharacter(*text))
        return Reading::of(std::move(*key));
    return Reading::of(Kind::unnamed);
}

bool KeyPress::Reading::selects(const KeyChord& chord, KeyChord::Modifiers held) const {
    // The kind is tested first because the key is empty for every other kind.
    if (kind != Kind::key || chord.key != *key)
        return false;
    // Shift is removed from both sides: command with shift held is 3, which becomes 1 and equals a
    // chord holding command alone.
    if (key->kind() == Key::Kind::symbol)
        return chord.modifiers - KeyChord::Modifiers::shift == held - KeyChord::Modifiers::shift;
    return chord.modifiers == held;
}

} // namespace tolmo
