#pragma once

// What the keyboard layer knows of each named key, in one place: its stored name, the scalar a press of
// it produces (the menu's key equivalent too) and the name it shows under.

#include "TolmoCommon/Keyboard/KeyChord.h"
#include "TolmoCommon/Keyboard/KeyPress.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace tolmo {

struct NamedKey {
    KeyChord::Key::Kind kind;
    std::string_view storedName;
    char32_t scalar;
    std::string_view shownName; // as the toolkit's menus show it
};

inline constexpr std::array<NamedKey, 8> namedKeys{{
    {KeyChord::Key::Kind::returnKey, "return", SpecialKeyScalar::carriageReturn, "Return"},
    {KeyChord::Key::Kind::space, "space", SpecialKeyScalar::space, "Space"},
    {KeyChord::Key::Kind::forwardDelete, "forwarddelete", SpecialKeyScalar::deleteForward, "Del"},
    {KeyChord::Key::Kind::deleteKey, "delete", SpecialKeyScalar::deleteBackward, "Backspace"},
    {KeyChord::Key::Kind::home, "home", SpecialKeyScalar::home, "Home"},
    {KeyChord::Key::Kind::end, "end", SpecialKeyScalar::end, "End"},
    {KeyChord::Key::Kind::pageUp, "pageup", SpecialKeyScalar::pageUp, "PgUp"},
    {KeyChord::Key::Kind::pageDown, "pagedown", SpecialKeyScalar::pageDown, "PgDown"},
}};

// The entry of a named key's kind; nothing for a character, a symbol or a function key.
inline const NamedKey* namedKey(KeyChord::Key::Kind kind) {
    auto found = std::find_if(namedKeys.begin(), namedKeys.end(),
                              [&](const NamedKey& key) { return key.kind == kind; });
    return found == namedKeys.end() ? nullptr : &*found;
}

} // namespace tolmo
