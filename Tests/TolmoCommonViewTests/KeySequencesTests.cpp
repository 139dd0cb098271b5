/*
 * Converts chords of the keyboard layer to Qt key sequences and back. A chord passes through
 * KeySequences::of and then KeySequences::chord and has to come out equal, while the text Qt
 * writes for the sequence has to match the layer's own ShortcutText. Where one side has no
 * counterpart for the other, the result is nullopt.
 */
#include "TolmoCommon/Keyboard/ShortcutText.h"
#include "TolmoCommon/Views/KeySequences.h"
#include "TolmoKeyboardTests/KeyboardTesting.h"

#include <gtest/gtest.h>

namespace tolmo {
namespace {

using namespace tolmo::testing;

TEST(KeySequences, AChordBecomesTheSequenceThatAMenuWritesAsTheChordsOwnText) {
    for (const char* stored : {"cmd+shift+k", "cmd+k",
                               "k",           "cmd+opt+f",
                               "ctrl+cmd+a",  "cmd+ctrl+opt+shift+z",
                               "ctrl+s",      "f5",
                               "shift+f12",   "f24",
                               "cmd+return",  "return",
                               "space",       "forwarddelete",
                               "delete",      "home",
                               "end",         "pageup",
                               "pagedown",    "cmd+1",
                               "0",           "?",
                               "cmd+,",       "/",
                               "[",           "cmd+="}) {
        auto original = chord(stored);
        auto sequence = KeySequences::of(original);
        // The sequence is dereferenced below, so the first chord without one ends the test.
        ASSERT_TRUE(sequence) << stored;
        // The portable form does not change with the platform or the language, so "cmd+k" is
        // compared as "Ctrl+K" everywhere.
        EXPECT_EQ(sequence->toString(QKeySequence::PortableText).toStdString(), ShortcutText::text(original))
            << stored;
        EXPECT_EQ(KeySequences::chord(*sequence), original) << stored;
    }
}

TEST(KeySequences, ANonASCIISymbolGoesAndComesBackAsTyped) {
    auto eacute = KeyChord{KeyChord::Key::symbol("\u00e9"), command};
    auto sequence = KeySequences::of(eacute);
    ASSERT_TRUE(sequence);
    EXPECT_EQ(KeySequences::chord(*sequence), eacute);
}

TEST(KeySequences, WhatQtCannotNameOrNoChordHasGivesNothing) {
    // This symbol is two code points, and a Qt key stands for one.
    EXPECT_EQ(KeySequences::of(KeyChord{KeyChord::Key::symbol("\U0001F600\u200D"), command}), std::nullopt);
    // Qt's function keys end at F35.
    EXPECT_EQ(KeySequences::of(KeyChord{KeyChord::Key::function(36), none}), std::nullopt);
    EXPECT_EQ(KeySequences::chord(QKeySequence()), std::nullopt);
    // Two presses in a row are one Qt sequence, but a chord is a single press.
    EXPECT_EQ(KeySequences::chord(QKeySequence(QStringLiteral("Ctrl+K, Ctrl+C"))), std::nullopt);
    EXPECT_EQ(KeySequences::chord(QKeySequence(Qt::Key_Escape)), std::nullopt);
    EXPECT_EQ(KeySequences::chord(QKeySequence(Qt::Key_Tab)), std::nullopt);
    // Qt has this key, but F24, which goes both ways above, is the last function key a sequence
    // gives back as a chord.
    EXPECT_EQ(KeySequences::chord(QKeySequence(Qt::Key_F25)), std::nullopt);
    // The keypad's Enter is Return to the keyboard layer.
    EXPECT_EQ(KeySequences::chord(QKeySequence(Qt::Key_Enter)), chord("return"));
}

} // namespace
} // namespace tolmo
