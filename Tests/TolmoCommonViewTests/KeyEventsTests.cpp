/*
 * Checks the step from Qt's key events to the presses that the keyboard layer matches against
 * stored chords, and the test for whether a focused widget takes typed text. Hand-made events,
 * with the text a window system would put in them, go through KeyEvents::press; the reading and
 * modifiers that come out are compared, then matched with chords. The second part asks takesText
 * about stock widgets, about one marked by hand, and about the children of that one.
 */
#include "TolmoCommon/Views/KeyEvents.h"
#include "TolmoKeyboardTests/KeyboardTesting.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace tolmo {
namespace {

using namespace tolmo::testing;
using Key = KeyChord::Key;
using Reading = KeyPress::Reading;
using Kind = KeyPress::Reading::Kind;

// One key event as Qt delivers it, and the press it should read as. The event's own text is part
// of the input because it can disagree with the key, as it does under Ctrl.
struct EventCase {
    const char* what;
    int key;
    Qt::KeyboardModifiers held;
    QString text; // what the window system put in the event
    Reading reading;
    // In the keyboard layer's terms: Ctrl reads as command, Alt as option, Meta as control. The
    // keypad flag has no counterpart and is dropped.
    KeyChord::Modifiers modifiers;
};

// A letter reads in lower case with Shift kept apart as a modifier, so K is k plus shift. For a
// shifted symbol Qt already reports the resulting key, so Shift+/ reads as ? and still carries
// shift. Ctrl+[ has the same text as Escape, and just the key tells them apart. Where é comes
// without text, its symbol is taken from the key code, which stands for the capital, and lowered.
// Keys with no name in the layer, such as F25 or a dead key, still give a press, but an unnamed
// one.
TEST(KeyEvents, RealKeyEventsReadAsTheKeyboardLayersPresses) {
    const EventCase cases[] = {
        {"k", Qt::Key_K, Qt::NoModifier, "k", Reading::of(Key::character('k')), none},
        {"Shift+K", Qt::Key_K, Qt::ShiftModifier, "K", Reading::of(Key::character('k')), shift},
        // Ctrl makes the event's text a control character; the key still names the letter.
        {"Ctrl+K", Qt::Key_K, Qt::ControlModifier, "\x0b", Reading::of(Key::character('k')), command},
        {"Ctrl+Shift+K", Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier, "\x0b",
         Reading::of(Key::character('k')), command | shift},
        {"Alt+F", Qt::Key_F, Qt::AltModifier, "f", Reading::of(Key::character('f')), option},
        {"Meta+A", Qt::Key_A, Qt::MetaModifier, "a", Reading::of(Key::character('a')), control},
        {"5", Qt::Key_5, Qt::NoModifier, "5", Reading::of(Key::character('5')), none},
        {"Ctrl+1", Qt::Key_1, Qt::ControlModifier, "1", Reading::of(Key::character('1')), command},
        {"/", Qt::Key_Slash, Qt::NoModifier, "/", Reading::of(Key::symbol("/")), none},
        {"Shift+/ is ?", Qt::Key_Question, Qt::ShiftModifier, "?", Reading::of(Key::symbol("?")), shift},
        {"Ctrl+,", Qt::Key_Comma, Qt::ControlModifier, "", Reading::of(Key::symbol(",")), command},
        {"Ctrl+[", Qt::Key_BracketLeft, Qt::ControlModifier, "\x1b", Reading::of(Key::symbol("[")), command},
        {"é", Qt::Key_Eacute, Qt::NoModifier, "\u00e9", Reading::of(Key::symbol("\u00e9")), none},
        {"Ctrl+é without text", Qt::Key_Eacute, Qt::ControlModifier, "", Reading::of(Key::symbol("\u00e9")),
         command},
        {"F1", Qt::Key_F1, Qt::NoModifier, "", Reading::of(Key::function(1)), none},
        {"Shift+F5", Qt::Key_F5, Qt::ShiftModifier, "", Reading::of(Key::function(5)), shift},
        {"F12", Qt::Key_F12, Qt::NoModifier, "", Reading::of(Key::function(12)), none},
        {"F25", Qt::Key_F25, Qt::NoModifier, "", Reading::of(Kind::unnamed), none},
        {"Return", Qt::Key_Return, Qt::NoModifier, "\r", Reading::of(Key::returnKey()), none},
        {"Ctrl+Return", Qt::Key_Return, Qt::ControlModifier, "\r", Reading::of(Key::returnKey()), command},
        {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, "\r", Reading::of(Key::returnKey()), none},
        {"Backspace", Qt::Key_Backspace, Qt::NoModifier, "\b", Reading::of(Key::deleteKey()), none},
        {"Delete", Qt::Key_Delete, Qt::NoModifier, "\x7f", Reading::of(Key::forwardDelete()), none},
        {"Space", Qt::Key_Space, Qt::NoModifier, " ", Reading::of(Key::space()), none},
        {"Home", Qt::Key_Home, Qt::NoModifier, "", Reading::of(Key::home()), none},
        {"End", Qt::Key_End, Qt::NoModifier, "", Reading::of(Key::end()), none},
        {"PgUp", Qt::Key_PageUp, Qt::NoModifier, "", Reading::of(Key::pageUp()), none},
        {"PgDown", Qt::Key_PageDown, Qt::NoModifier, "", Reading::of(Key::pageDown()), none},
        {"Up", Qt::Key_Up, Qt::NoModifier, "", Reading::of(Kind::arrow), none},
        {"Down", Qt::Key_Down, Qt::NoModifier, "", Reading::of(Kind::arrow), none},
        {"Left", Qt::Key_Left, Qt::NoModifier, "", Reading::of(Kind::arrow), none},
        {"Shift+Right", Qt::Key_Right, Qt::ShiftModifier, "", Reading::of(Kind::arrow), shift},
        {"Escape", Qt::Key_Escape, Qt::NoModifier, "\x1b", Reading::of(Kind::escape), none},
        {"Tab", Qt::Key_Tab, Qt::NoModifier, "\t", Reading::of(Kind::tab), none},
        {"Shift+Tab", Qt::Key_Backtab, Qt::ShiftModifier, "", Reading::of(Kind::tab), shift},
        {"Shift alone", Qt::Key_Shift, Qt::ShiftModifier, "", Reading::of(Kind::modifierAlone), shift},
        {"Ctrl alone", Qt::Key_Control, Qt::ControlModifier, "", Reading::of(Kind::modifierAlone), command},
        {"Super alone", Qt::Key_Super_L, Qt::MetaModifier, "", Reading::of(Kind::modifierAlone), control},
        {"a dead key", Qt::Key_Dead_Acute, Qt::NoModifier, "", Reading::of(Kind::unnamed), none},
        {"a key that types two characters", Qt::Key_unknown, Qt::NoModifier, "ab", Reading::of(Kind::unnamed),
         none},
    };
    for (const auto& c : cases) {
        // Qt offers a key to the focused widget as a ShortcutOverride before it is delivered as a
        // KeyPress. Both have to read alike, or a chord would be judged differently at the two
        // stages.
        for (auto type : {QEvent::KeyPress, QEvent::ShortcutOverride}) {
            QKeyEvent event(type, c.key, c.held, c.text);
            auto press = KeyEvents::press(event);
            // Stops here on an empty result, since the next lines dereference it.
            ASSERT_TRUE(press) << c.what;
            EXPECT_EQ(press->reading(), c.reading) << c.what;
            EXPECT_EQ(press->modifiers, c.modifiers) << c.what;
        }
    }
}

TEST(KeyEvents, AReadPressMatchesTheChordsAsStored) {
    QKeyEvent ctrlShiftK(QEvent::KeyPress, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier, "\x0b");
    auto press = *KeyEvents::press(ctrlShiftK);
    // Modifiers have to agree exactly for a letter: the extra Shift is enough to keep cmd+k from
    // matching.
    EXPECT_TRUE(chord("cmd+shift+k").matches(press));
    EXPECT_FALSE(chord("cmd+k").matches(press));

    // "?" is typed with Shift: a chord stored without it is selected.
    QKeyEvent question(QEvent::KeyPress, Qt::Key_Question, Qt::ShiftModifier, "?");
    EXPECT_TRUE(chord("?").matches(*KeyEvents::press(question)));
}

// A release of the same key yields no press at all, so a chord cannot be selected a second time
// when the key comes up.
TEST(KeyEvents, OnlyKeyPressesAndShortcutOverridesArePresses) {
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_K, Qt::NoModifier, "k");
    EXPECT_EQ(KeyEvents::press(release), std::nullopt);
}

// What counts is whether typing would produce text now, not the widget's class: a read-only line
// edit or a combo box that is not editable does not take text.
TEST(KeyEvents, TextFocusIsAWidgetThatMakesTextFromTyping) {
    QLineEdit line;
    QLineEdit readOnlyLine;
    readOnlyLine.setReadOnly(true);
    QTextEdit text;
    QTextEdit readOnlyText;
    readOnlyText.setReadOnly(true);
    QPlainTextEdit plain;
    QSpinBox spin;
    QComboBox editableCombo;
    editableCombo.setEditable(true);
    QComboBox combo;
    QPushButton button;
    QLabel label;
    QWidget editor; // a web editor, say, marked by its view
    // A plain QWidget says nothing about text by itself, so its owner has to mark it.
    KeyEvents::markTakesText(editor);

    for (const QWidget* widget :
         {static_cast<QWidget*>(&line), static_cast<QWidget*>(&text), static_cast<QWidget*>(&plain),
          static_cast<QWidget*>(&spin), static_cast<QWidget*>(&editableCombo), &editor})
        EXPECT_TRUE(KeyEvents::takesText(widget)) << widget->metaObject()->className();
    for (const QWidget* widget :
         {static_cast<QWidget*>(&readOnlyLine), static_cast<QWidget*>(&readOnlyText),
          static_cast<QWidget*>(&combo), static_cast<QWidget*>(&button), static_cast<QWidget*>(&label)})
        EXPECT_FALSE(KeyEvents::takesText(widget)) << widget->metaObject()->className();
    // A null widget, as when nothing has the focus, takes no text.
    EXPECT_FALSE(KeyEvents::takesText(nullptr));
    // The mark also covers children, so focus on an inner widget counts. Being declared after its
    // parent, this child is destroyed first; otherwise the parent would delete an object that
    // lives on the stack.
    QWidget inside(&editor); // the editor's own child that has the focus
    EXPECT_TRUE(KeyEvents::takesText(&inside));
    // The mark does not reach across a window boundary: the dialog has the editor as its parent,
    // but typing in it does not go to the editor.
    QWidget dialog(&editor, Qt::Dialog); // a window of its own
    EXPECT_FALSE(KeyEvents::takesText(&dialog));
    KeyEvents::markTakesText(editor, false);
    // The child's answer changes along with the editor's, so it is worked out at each call and not
    // stored in the child.
    EXPECT_FALSE(KeyEvents::takesText(&inside));
    EXPECT_FALSE(KeyEvents::takesText(&editor));
}

} // namespace
} // namespace tolmo
