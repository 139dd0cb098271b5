#pragma once

// Chords as Qt's key sequences, and back: the form in which a menu shows a chord and a QKeySequenceEdit
// gives one. Command is Ctrl, option Alt, control Meta.

#include "TolmoCommon/Keyboard/KeyChord.h"

#include <QKeySequence>
#include <optional>

namespace tolmo::KeySequences {

// Nothing for a key Qt has no key code for (a symbol of several characters, a function key past F35).
std::optional<QKeySequence> of(const KeyChord& chord);
// Nothing unless the sequence is one combination of a key some chord has.
std::optional<KeyChord> chord(const QKeySequence& sequence);

KeyChord::Modifiers modifiers(Qt::KeyboardModifiers modifiers);
Qt::KeyboardModifiers qtModifiers(KeyChord::Modifiers modifiers);

} // namespace tolmo::KeySequences
