/*
 * Turns key combinations into their stored text and back, and compares them with key presses.
 * Reading splits the text at its last plus, resolves the key name first and the modifiers second,
 * and gives nothing as soon as either part is not understood. Writing goes through the same
 * modifier table and key names, so a chord has one written form whatever order its modifiers were
 * read in. Matching and collision are both left to KeyPress::Reading::selects, which keeps the
 * shift rule for symbols in one place.
 */
#include "TolmoCommon/Keyboard/KeyChord.h"

#include "TolmoCommon/Keyboard/KeyPress.h"
#include "TolmoCommon/Keyboard/NamedKeys.h"
#include "TolmoCommon/Keyboard/UnicodeCharacters.h"
#include "TolmoShared/ASCIICase.h"

#include <array>
#include <charconv>
#include <utility>

namespace tolmo {
namespace {

using Kind = KeyChord::Key::Kind;
using Modifiers = KeyChord::Modifiers;

// The names and the order of the modifiers in a stored text.
constexpr std::array<std::pair<Modifiers, std::string_view>, 4> storedOrder{{
    {Modifiers::command, "cmd"},
    {Modifiers::control, "ctrl"},
    {Modifiers::option, "opt"},
    {Modifiers::shift, "shift"},
}};

bool isASCIILetterOrDigit(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Only the name the writer makes ("f7"): "F7", "f07" and "f+7" are no key.
std::optional<KeyChord::Key> functionKey(std::string_view name) {
    if (name.size() < 2 || name.front() != 'f')
        return std::nullopt;
    std::int64_t number = 0;
    auto digits = name.substr(1);
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    // The parse must use up all the digits, so "f7x" stops at the x and is refused.
    if (error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    if (number < KeyChord::Key::firstFunctionKey || number > KeyChord::Key::lastFunctionKey)
        return std::nullopt;
    // Writing the number back catches spellings that parse to a valid number: "f07" gives 7, which
    // is written "f7" and differs.
    if ("f" + std::to_string(number) != name)
        return std::nullopt;
    return KeyChord::Key::function(number);
}

// The scalar of function key `number`, counted on from F1's; nothing when that is no Unicode scalar. Any
// 64-bit number is safe here.
std::optional<char32_t> functionKeyScalar(std::int64_t number) {
    constexpr std::int64_t first = SpecialKeyScalar::f1;
    constexpr std::int64_t largest = 0x10FFFF;
    // The bounds are tested before the sum below, so the sum cannot overflow. They let through
    // exactly the numbers whose scalar lies from 0 to 0x10FFFF: 1 gives 0xF704 and 24 gives
    // 0xF71B.
    if (number < 1 - first || number > largest - first + 1)
        return std::nullopt;
    std::int64_t scalar = first + number - 1;
    // Surrogates lie within the range but are not scalars and have no UTF-8 form.
    if (scalar >= 0xD800 && scalar <= 0xDFFF)
        return std::nullopt;
    return static_cast<char32_t>(scalar);
}

// Reads names joined by plus in any order, but each at most once: "shift+cmd" is accepted,
// "cmd+cmd" is not. An empty piece matches no name, so an empty text or a stray plus makes the
// whole part fail.
std::optional<Modifiers> storedModifiers(std::string_view part) {
    Modifiers modifiers;
    for (std::size_t start = 0;;) {
        auto plus = part.find('+', start);
        auto piece =
            part.substr(start, plus == std::string_view::npos ? std::string_view::npos : plus - start);
        bool named = false;
        for (auto [modifier, name] : storedOrder) {
            if (piece == name) {
                if (modifiers.contains(modifier))
                    return std::nullopt;
                modifiers = modifiers | modifier;
                named = true;
            }
        }
        if (!named)
            return std::nullopt;
        if (plus == std::string_view::npos)
            return modifiers;
        start = plus + 1;
    }
}

} // namespace

KeyChord::Key KeyChord::Key::character(char letterOrDigit) {
    return Key(Kind::character, std::string(1, ASCIICase::lower(letterOrDigit)));
}

KeyChord::Key KeyChord::Key::symbol(std::string_view character) {
    return Key(Kind::symbol, UnicodeCharacters::composed(character));
}

// The number is not checked here. One outside 1 to 24 still gets a stored name, but fromStoredName
// refuses to read it back.
KeyChord::Key KeyChord::Key::function(std::int64_t number) {
    return Key(Kind::function, {}, number);
}

std::optional<KeyChord::Key> KeyChord::Key::fromCharacter(std::string_view character) {
    if (character.size() == 1 && isASCIILetterOrDigit(character.front()))
        return Key::character(character.front());
    // No key types more than this; a longer text is refused before the Unicode work, which is not linear in
    // the length of a character piled high with combining marks.
    constexpr std::size_t longestCharacter = 64;
    if (character.size() > longestCharacter || !UnicodeCharacters::isOneCharacter(character))
        return std::nullopt;
    auto composed = UnicodeCharacters::composed(character);
    // Composition can turn a non-ASCII character into an ASCII letter: the Kelvin sign becomes
    // "K". Testing again makes it the same key as a typed k, not a symbol that never equals it.
    if (composed.size() == 1 && isASCIILetterOrDigit(composed.front()))
        return Key::character(composed.front());
    if (UnicodeCharacters::isVisible(composed))
        return Key(Kind::symbol, std::move(composed));
    return std::nullopt;
}

std::optional<KeyChord::Key> KeyChord::Key::fromStoredName(std::string_view name) {
    // A single character goes first, so "f" is the letter, while "f7" is no single character and
    // reaches functionKey.
    if (auto key = fromCharacter(name))
        return key;
    for (const auto& named : namedKeys)
        if (name == named.storedName)
            return Key(named.kind);
    return functionKey(name);
}

std::string KeyChord::Key::storedName() const {
    switch (kind_) {
    case Kind::character:
    case Kind::symbol:
        return text_;
    case Kind::function:
        return "f" + std::to_string(number_);
    default:
        // The pointer is not tested: each kind that gets here has a row in namedKeys, and a new
        // named kind needs one too.
        return std::string(namedKey(kind_)->storedName);
    }
}

std::optional<std::string> KeyChord::Key::keyEquivalent() const {
    switch (kind_) {
    case Kind::character:
    case Kind::symbol:
        return text_;
    case Kind::function:
        if (auto scalar = functionKeyScalar(number_))
            return UnicodeCharacters::utf8(*scalar);
        return std::nullopt;
    default:
        return UnicodeCharacters::utf8(namedKey(kind_)->scalar);
    }
}

std::optional<KeyChord> KeyChord::fromStoredText(std::string_view text) {
    std::string_view keyPart = text;
    std::optional<std::string_view> modifierPart;
    // The plus is both separator and possible key. "+" alone is the key without modifiers, "cmd++"
    // is the plus key with "cmd", and "cmd+shift+k" splits at its last plus into "cmd+shift" and
    // "k". "++" leaves an empty modifier part, which storedModifiers refuses.
    if (text != "+") {
        if (text.ends_with("++")) {
            modifierPart = text.substr(0, text.size() - 2);
            keyPart = "+";
        } else if (auto plus = text.rfind('+'); plus != std::string_view::npos) {
            modifierPart = text.substr(0, plus);
            keyPart = text.substr(plus + 1);
        }
    }
    auto key = Key::fromStoredName(keyPart);
    if (!key)
        return std::nullopt;
    Modifiers modifiers;
    if (modifierPart) {
        auto read = storedModifiers(*modifierPart);
        if (!read)
            return std::nullopt;
        modifiers = *read;
    }
    return KeyChord{std::move(*key), modifiers};
}

std::string KeyChord::storedText() const {
    std::string text;
    for (auto [modifier, name] : storedOrder) {
        if (modifiers.contains(modifier)) {
            text += name;
            text += '+';
        }
    }
    return text + key.storedName();
}

bool KeyChord::typesText() const {
    return !modifiers.intersects(Modifiers::command | Modifiers::control);
}

bool KeyChord::matches(const KeyPress& press) const {
    return press.reading().selects(*this, press.modifiers);
}

// Treats this chord as if it were being pressed and asks whether that press selects the other. So
// "cmd+?" and "cmd+shift+?" collide, while "cmd+k" and "cmd+shift+k" do not.
bool KeyChord::collides(const KeyChord& other) const {
    return KeyPress::Reading::of(key).selects(other, modifiers);
}

} // namespace tolmo
