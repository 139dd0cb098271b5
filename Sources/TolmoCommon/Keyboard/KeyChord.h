#pragma once

#include "TolmoCommon/Keyboard/OptionSet.h"
#include "TolmoShared/HashFields.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tolmo {

struct KeyPress;

// One key combination: a key and the modifier keys held with it. The unit in which every shortcut is
// bound, stored, matched, captured and shown. Its stored text ("cmd+shift+k") is the only form in which a
// chord is persisted.
struct KeyChord {
    class Key {
    public:
        enum class Kind {
            character,
            symbol,
            function,
            returnKey,
            space,
            forwardDelete,
            deleteKey,
            home,
            end,
            pageUp,
            pageDown
        };

        // The function key numbers a stored name may carry.
        static constexpr std::int64_t firstFunctionKey = 1;
        static constexpr std::int64_t lastFunctionKey = 24;

        // An ASCII letter or digit, kept lower-case.
        static Key character(char letterOrDigit);
        // Any other visible character, kept as read (in its canonical composition, so canonically
        // equivalent characters make equal keys).
        static Key symbol(std::string_view character);
        static Key function(std::int64_t number);
        // A key without payload: one of the kinds from returnKey on.
        static Key named(Kind kind) { return Key(kind); }
        static Key returnKey() { return Key(Kind::returnKey); }
        static Key space() { return Key(Kind::space); }
        static Key forwardDelete() { return Key(Kind::forwardDelete); } // Delete
        static Key deleteKey() { return Key(Kind::deleteKey); }         // Backspace
        static Key home() { return Key(Kind::home); }
        static Key end() { return Key(Kind::end); }
        static Key pageUp() { return Key(Kind::pageUp); }
        static Key pageDown() { return Key(Kind::pageDown); }

        // One character read as a key: an ASCII letter or digit as `character`, any other visible character
        // as `symbol`; nothing for white space, control characters, private-use or unassigned code points,
        // or a text that is not exactly one character (or one longer than any key's, 64 bytes).
        static std::optional<Key> fromCharacter(std::string_view character);
        // A key's stored name read back; nothing for a name that no key has.
        static std::optional<Key> fromStoredName(std::string_view name);

        Kind kind() const { return kind_; }
        // The character of a `character` or `symbol` key, else empty.
        const std::string& text() const { return text_; }
        // The number of a `function` key, else 0.
        std::int64_t number() const { return number_; }

        std::string storedName() const;
        // The key as a menu key equivalent: the text a press of the key produces, which a menu pairs with
        // the chord's modifiers. Function keys and the named keys give their special-key scalars
        // (KeyPress.h); nothing for a function key whose scalar would not be a valid Unicode scalar.
        std::optional<std::string> keyEquivalent() const;

        friend bool operator==(const Key&, const Key&) = default;

    private:
        explicit Key(Kind kind, std::string text = {}, std::int64_t number = 0)
            : kind_(kind), text_(std::move(text)), number_(number) {}

        Kind kind_;
        std::string text_;
        std::int64_t number_;
    };

    struct Modifiers : OptionSet<Modifiers> {
        using OptionSet::OptionSet;

        static const Modifiers command;
        static const Modifiers shift;
        static const Modifiers option;
        static const Modifiers control;
    };

    static std::optional<KeyChord> fromStoredText(std::string_view text);

    // The modifiers' stored names in the stored order (cmd, ctrl, opt, shift), then the key's stored name,
    // joined by "+".
    std::string storedText() const;
    // Pressed in a text field, the chord would type text: it holds neither command nor control.
    bool typesText() const;
    // Whether the press is this chord. A symbol matches whether or not shift is held, since shift is often
    // what types it; every other key needs exactly the chord's modifiers.
    bool matches(const KeyPress& press) const;
    // Whether one key press could select both chords: the same key with the same modifiers, shift aside
    // for a symbol.
    bool collides(const KeyChord& other) const;

    Key key;
    Modifiers modifiers;

    friend bool operator==(const KeyChord&, const KeyChord&) = default;
};

inline constexpr KeyChord::Modifiers KeyChord::Modifiers::command{1};
inline constexpr KeyChord::Modifiers KeyChord::Modifiers::shift{2};
inline constexpr KeyChord::Modifiers KeyChord::Modifiers::option{4};
inline constexpr KeyChord::Modifiers KeyChord::Modifiers::control{8};

} // namespace tolmo

template <> struct std::hash<tolmo::KeyChord::Key> {
    std::size_t operator()(const tolmo::KeyChord::Key& key) const noexcept {
        return tolmo::hashFields(key.kind(), key.text(), key.number());
    }
};

template <> struct std::hash<tolmo::KeyChord::Modifiers> {
    std::size_t operator()(tolmo::KeyChord::Modifiers modifiers) const noexcept {
        return std::hash<std::int64_t>{}(modifiers.rawValue);
    }
};

template <> struct std::hash<tolmo::KeyChord> {
    std::size_t operator()(const tolmo::KeyChord& chord) const noexcept {
        return tolmo::hashFields(chord.key, chord.modifiers);
    }
};
