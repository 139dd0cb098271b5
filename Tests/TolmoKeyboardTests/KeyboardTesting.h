#pragma once

// Chords and presses written the way the settings store them, and readable failure messages.

#include "TolmoCommon/Keyboard/KeyChord.h"
#include "TolmoCommon/Keyboard/KeyPress.h"
#include "TolmoCommon/Keyboard/ShortcutOutcome.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <string_view>

namespace tolmo {

inline void PrintTo(const KeyChord& chord, std::ostream* out) {
    *out << chord.storedText() << " (modifiers " << chord.modifiers.rawValue << ")";
}

inline void PrintTo(const ShortcutOutcome& outcome, std::ostream* out) {
    *out << "outcome " << static_cast<int>(outcome.kind());
    if (outcome.command())
        *out << " " << outcome.command()->rawValue;
    if (!outcome.text().empty())
        *out << " \"" << outcome.text() << "\"";
}

} // namespace tolmo

namespace tolmo::testing {

inline constexpr KeyChord::Modifiers command = KeyChord::Modifiers::command;
inline constexpr KeyChord::Modifiers shift = KeyChord::Modifiers::shift;
inline constexpr KeyChord::Modifiers option = KeyChord::Modifiers::option;
inline constexpr KeyChord::Modifiers control = KeyChord::Modifiers::control;
inline constexpr KeyChord::Modifiers none{};

// A chord from its stored text, which the test takes to be valid.
inline KeyChord chord(std::string_view storedText) {
    auto read = KeyChord::fromStoredText(storedText);
    EXPECT_TRUE(read) << "not a chord: " << storedText;
    return read.value_or(KeyChord{KeyChord::Key::space(), {}});
}

inline KeyPress press(std::string characters, KeyChord::Modifiers modifiers = {}) {
    return {std::move(characters), modifiers};
}

} // namespace tolmo::testing
