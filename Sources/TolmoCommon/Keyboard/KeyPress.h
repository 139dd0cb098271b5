#pragma once

#include "TolmoCommon/Keyboard/KeyChord.h"

#include <optional>
#include <string>
#include <variant>

namespace tolmo {

// The scalars that stand for keys without text in a press's characters. The key-event adapter of the
// windows turns the toolkit's key codes into these, so the keyboard layer never sees a toolkit type.
namespace SpecialKeyScalar {
inline constexpr char32_t enter = 0x03;
inline constexpr char32_t tab = 0x09;
inline constexpr char32_t carriageReturn = 0x0D;
inline constexpr char32_t backTab = 0x19;
inline constexpr char32_t escape = 0x1B;
inline constexpr char32_t space = 0x20;
inline constexpr char32_t deleteBackward = 0x7F;
inline constexpr char32_t upArrow = 0xF700;
inline constexpr char32_t downArrow = 0xF701;
inline constexpr char32_t leftArrow = 0xF702;
inline constexpr char32_t rightArrow = 0xF703;
inline constexpr char32_t f1 = 0xF704; // F2 to F24 follow, up to 0xF71B
inline constexpr char32_t deleteForward = 0xF728;
inline constexpr char32_t home = 0xF729;
inline constexpr char32_t end = 0xF72B;
inline constexpr char32_t pageUp = 0xF72C;
inline constexpr char32_t pageDown = 0xF72D;
} // namespace SpecialKeyScalar

// One key event as the keyboard layer sees it: the text the key produced without its modifiers (or the
// news that only a modifier key changed), and the modifiers held. The windows' key-event adapter makes one
// from every key-down and modifier change, with Ctrl as command, Alt as option, Meta (Super) as control
// and Shift as shift, and the keys without text as their SpecialKeyScalar.
struct KeyPress {
    struct ModifierAlone {
        friend bool operator==(const ModifierAlone&, const ModifierAlone&) = default;
    };
    // The key's text without modifiers, possibly empty; or only the state of a modifier key changed.
    using Input = std::variant<std::string, ModifierAlone>;

    // What the press is: a chord key, or one of the keys that are never bound.
    struct Reading {
        enum class Kind { key, escape, tab, arrow, modifierAlone, unnamed };

        static Reading of(KeyChord::Key key) { return {Kind::key, std::move(key)}; }
        static Reading of(Kind kind) { return {kind, std::nullopt}; }

        // Whether a press of this reading with `held` modifiers is `chord`.
        bool selects(const KeyChord& chord, KeyChord::Modifiers held) const;

        Kind kind;
        std::optional<KeyChord::Key> key; // present for `key` only

        friend bool operator==(const Reading&, const Reading&) = default;
    };

    // A key that produced the one scalar `scalar` (a special-key scalar or a character).
    static KeyPress ofScalar(char32_t scalar, KeyChord::Modifiers modifiers);

    Reading reading() const;

    Input input;
    KeyChord::Modifiers modifiers;

    friend bool operator==(const KeyPress&, const KeyPress&) = default;
};

} // namespace tolmo
