/*
 * Turns a key chord into the words shown for it. The modifier table is walked in its own order, so
 * the result does not depend on how the chord's modifiers were gathered, and the key's own name
 * goes last. The joined text is built from that same list, so the two forms cannot drift apart.
 */
#include "TolmoCommon/Keyboard/ShortcutText.h"

#include "TolmoCommon/Keyboard/NamedKeys.h"

#include <array>
#include <cctype>
#include <utility>

namespace tolmo {
namespace {

using Modifiers = KeyChord::Modifiers;

// Qt's order (QKeySequence writes Meta first), so a list, a menu and a key-sequence field agree.
constexpr std::array<std::pair<Modifiers, const char*>, 4> modifierNames{{
    {Modifiers::control, "Meta"},
    {Modifiers::command, "Ctrl"},
    {Modifiers::option, "Alt"},
    {Modifiers::shift, "Shift"},
}};

} // namespace

std::vector<std::string> ShortcutText::keys(const KeyChord& chord) {
    std::vector<std::string> keys;
    for (auto [modifier, name] : modifierNames)
        if (chord.modifiers.contains(modifier))
            keys.emplace_back(name);
    keys.push_back(name(chord.key));
    return keys;
}

std::string ShortcutText::name(const KeyChord::Key& key) {
    using Kind = KeyChord::Key::Kind;
    switch (key.kind()) {
    case Kind::character: // one ASCII letter or digit
        // The cast to unsigned char keeps the argument in the range toupper accepts; front needs a
        // text that is not empty.
        return std::string(1,
                           static_cast<char>(std::toupper(static_cast<unsigned char>(key.text().front()))));
    case Kind::symbol:
        return key.text();
    case Kind::function:
        return "F" + std::to_string(key.number());
    default:
        // Each kind without a case above needs an entry among the named keys, since the result is
        // dereferenced here.
        return std::string(namedKey(key.kind())->shownName);
    }
}

std::string ShortcutText::text(const KeyChord& chord) {
    std::string text;
    for (const auto& key : keys(chord)) {
        if (!text.empty())
            text += '+';
        text += key;
    }
    return text;
}

} // namespace tolmo
