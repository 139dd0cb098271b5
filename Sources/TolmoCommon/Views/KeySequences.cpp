/*
 * Translates chords to single-combination key sequences and back through two tables, one for
 * modifiers and one for named keys, each read in both directions. On the way out a chord's key
 * goes through keyCode and its modifiers through qtModifiers; on the way back keyOf and modifiers
 * take the combination apart. A key without a counterpart gives nothing rather than a sequence
 * with only the modifiers.
 */
#include "TolmoCommon/Views/KeySequences.h"

#include <QList>
#include <QString>
#include <array>
#include <utility>

namespace tolmo::KeySequences {
namespace {

using Kind = KeyChord::Key::Kind;
using Modifiers = KeyChord::Modifiers;

constexpr std::array<std::pair<Modifiers, Qt::KeyboardModifier>, 4> modifierKeys{{
    {Modifiers::command, Qt::ControlModifier},
    {Modifiers::option, Qt::AltModifier},
    {Modifiers::control, Qt::MetaModifier},
    {Modifiers::shift, Qt::ShiftModifier},
}};

constexpr std::array<std::pair<Kind, Qt::Key>, 8> namedKeys{{
    {Kind::returnKey, Qt::Key_Return},
    {Kind::space, Qt::Key_Space},
    {Kind::forwardDelete, Qt::Key_Delete},
    {Kind::deleteKey, Qt::Key_Backspace},
    {Kind::home, Qt::Key_Home},
    {Kind::end, Qt::Key_End},
    {Kind::pageUp, Qt::Key_PageUp},
    {Kind::pageDown, Qt::Key_PageDown},
}};

// Qt numbers F1 to F35 consecutively, so this is 35, and a function key's code is an offset from
// Key_F1.
constexpr int functionKeys = Qt::Key_F35 - Qt::Key_F1 + 1;
// Qt's key codes below this are Unicode code points (letters as their capitals).
constexpr char32_t firstSpecialKey = 0x01000000;

std::optional<int> keyCode(const KeyChord::Key& key) {
    switch (key.kind()) {
    case Kind::character:
        // Reads one byte only, so the text must be non-empty and ASCII: "k" becomes 'K', which is
        // Qt::Key_K.
        return int(QChar::toUpper(char32_t(key.text().front())));
    case Kind::symbol: {
        auto scalars = QString::fromStdString(key.text()).toUcs4();
        // Counted in code points, so a symbol that takes several UTF-8 bytes still passes.
        if (scalars.size() != 1)
            return std::nullopt;
        return int(QChar::toUpper(scalars.front()));
    }
    case Kind::function:
        if (key.number() < 1 || key.number() > functionKeys)
            return std::nullopt;
        // Numbers start at 1, hence the minus one: 5 gives Key_F1 + 4, which is Key_F5.
        return Qt::Key_F1 + int(key.number()) - 1;
    default:
        for (auto [kind, code] : namedKeys)
            if (kind == key.kind())
                return int(code);
        return std::nullopt;
    }
}

std::optional<KeyChord::Key> keyOf(int code) {
    for (auto [kind, named] : namedKeys)
        if (named == code)
            return KeyChord::Key::named(kind);
    // The keypad's Enter becomes the same key as Return, so converting that chord back gives
    // Key_Return.
    if (code == Qt::Key_Enter)
        return KeyChord::Key::returnKey();
    if (code >= Qt::Key_F1 && code <= Qt::Key_F24)
        return KeyChord::Key::function(code - Qt::Key_F1 + 1);
    // Escape, Tab and the arrows lie at or above the limit and are not in namedKeys, so they end
    // here.
    if (code <= 0 || char32_t(code) >= firstSpecialKey)
        return std::nullopt;
    // Qt names a letter key by its capital; the chord keeps the letter as typed without shift.
    char32_t scalar = QChar::toLower(char32_t(code));
    return KeyChord::Key::fromCharacter(QString::fromUcs4(&scalar, 1).toStdString());
}

} // namespace

// Flags outside the table, such as the keypad's, are dropped.
Modifiers modifiers(Qt::KeyboardModifiers held) {
    Modifiers chord;
    for (auto [modifier, qt] : modifierKeys)
        if (held.testFlag(qt))
            chord = chord | modifier;
    return chord;
}

Qt::KeyboardModifiers qtModifiers(Modifiers modifiers) {
    Qt::KeyboardModifiers held;
    for (auto [modifier, qt] : modifierKeys)
        if (modifiers.contains(modifier))
            held |= qt;
    return held;
}

std::optional<QKeySequence> of(const KeyChord& chord) {
    auto code = keyCode(chord.key);
    if (!code)
        return std::nullopt;
    return QKeySequence(QKeyCombination(qtModifiers(chord.modifiers), Qt::Key(*code)));
}

std::optional<KeyChord> chord(const QKeySequence& sequence) {
    // A sequence may be empty or hold several combinations; this check also makes sequence[0]
    // valid.
    if (sequence.count() != 1)
        return std::nullopt;
    QKeyCombination combination = sequence[0];
    auto key = keyOf(combination.key());
    if (!key)
        return std::nullopt;
    return KeyChord{*key, modifiers(combination.keyboardModifiers())};
}

} // namespace tolmo::KeySequences
