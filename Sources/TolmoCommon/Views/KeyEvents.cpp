#include "TolmoCommon/Views/KeyEvents.h"

#include "TolmoCommon/Views/KeySequences.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QList>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QVariant>
#include <array>
#include <utility>

namespace tolmo::KeyEvents {
namespace {

namespace Scalar = SpecialKeyScalar;

constexpr std::array<std::pair<Qt::Key, char32_t>, 16> specialKeys{{
    {Qt::Key_Escape, Scalar::escape},
    {Qt::Key_Tab, Scalar::tab},
    {Qt::Key_Backtab, Scalar::backTab},
    {Qt::Key_Return, Scalar::carriageReturn},
    {Qt::Key_Enter, Scalar::enter},
    {Qt::Key_Space, Scalar::space},
    {Qt::Key_Backspace, Scalar::deleteBackward},
    {Qt::Key_Delete, Scalar::deleteForward},
    {Qt::Key_Home, Scalar::home},
    {Qt::Key_End, Scalar::end},
    {Qt::Key_PageUp, Scalar::pageUp},
    {Qt::Key_PageDown, Scalar::pageDown},
    {Qt::Key_Up, Scalar::upArrow},
    {Qt::Key_Down, Scalar::downArrow},
    {Qt::Key_Left, Scalar::leftArrow},
    {Qt::Key_Right, Scalar::rightArrow},
}};

// The modifier keys, each with the modifier it adds: Qt leaves a modifier key's own modifier out of its
// press, where the keyboard layer reads the modifiers held once the key is down.
constexpr std::array<std::pair<Qt::Key, Qt::KeyboardModifier>, 12> modifierKeys{{
    {Qt::Key_Shift, Qt::ShiftModifier},
    {Qt::Key_Control, Qt::ControlModifier},
    {Qt::Key_Alt, Qt::AltModifier},
    {Qt::Key_Meta, Qt::MetaModifier},
    {Qt::Key_Super_L, Qt::MetaModifier},
    {Qt::Key_Super_R, Qt::MetaModifier},
    {Qt::Key_Hyper_L, Qt::MetaModifier},
    {Qt::Key_Hyper_R, Qt::MetaModifier},
    {Qt::Key_AltGr, Qt::NoModifier},
    {Qt::Key_CapsLock, Qt::NoModifier},
    {Qt::Key_NumLock, Qt::NoModifier},
    {Qt::Key_ScrollLock, Qt::NoModifier},
}};

const char* const takesTextProperty = "tolmoTakesText";

std::optional<char32_t> specialScalar(int key) {
    for (auto [qt, scalar] : specialKeys)
        if (qt == key)
            return scalar;
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        return Scalar::f1 + char32_t(key - Qt::Key_F1);
    return std::nullopt;
}

bool isVisibleASCII(int key) {
    return key > 0x20 && key < 0x7F;
}

// The key's text without modifiers, shift kept (it is what picks the symbol or the capital).
std::string keyText(const QKeyEvent& event) {
    int key = event.key();
    bool shifted = event.modifiers().testFlag(Qt::ShiftModifier);
    if (isVisibleASCII(key)) {
        char character = char(key);
        if (character >= 'A' && character <= 'Z' && !shifted)
            character = char(character - 'A' + 'a');
        return std::string(1, character);
    }
    QString text = event.text();
    auto scalars = text.toUcs4();
    if (scalars.size() == 1 && QChar::isPrint(scalars.front()))
        return text.toStdString();
    if (key > 0x7F && char32_t(key) < 0x01000000 && QChar::isPrint(char32_t(key))) {
        // Qt names a non-ASCII letter key by its capital.
        char32_t scalar = shifted ? char32_t(key) : QChar::toLower(char32_t(key));
        return QString::fromUcs4(&scalar, 1).toStdString();
    }
    // Several characters, a dead key or nothing at all: a key the keyboard layer cannot name.
    return text.toStdString();
}

} // namespace

std::optional<KeyPress> press(const QKeyEvent& event) {
    if (event.type() != QEvent::KeyPress && event.type() != QEvent::ShortcutOverride)
        return std::nullopt;
    int key = event.key();
    for (auto [modifierKey, adds] : modifierKeys)
        if (key == modifierKey)
            return KeyPress{KeyPress::ModifierAlone{}, KeySequences::modifiers(event.modifiers() | adds)};
    auto modifiers = KeySequences::modifiers(event.modifiers());
    if (auto scalar = specialScalar(key))
        return KeyPress::ofScalar(*scalar, modifiers);
    return KeyPress{keyText(event), modifiers};
}

bool takesText(const QWidget* widget) {
    if (!widget)
        return false;
    // A mark holds for the widget's children too: a web editor takes its keys in a child of its own.
    for (const QWidget* marked = widget; marked;
         marked = marked->isWindow() ? nullptr : marked->parentWidget())
        if (marked->property(takesTextProperty).toBool())
            return true;
    if (auto* line = qobject_cast<const QLineEdit*>(widget))
        return !line->isReadOnly();
    if (auto* edit = qobject_cast<const QTextEdit*>(widget))
        return !edit->isReadOnly();
    if (auto* edit = qobject_cast<const QPlainTextEdit*>(widget))
        return !edit->isReadOnly();
    if (auto* spin = qobject_cast<const QAbstractSpinBox*>(widget))
        return !spin->isReadOnly();
    if (auto* combo = qobject_cast<const QComboBox*>(widget))
        return combo->isEditable();
    return false;
}

void markTakesText(QWidget& widget, bool takes) {
    widget.setProperty(takesTextProperty, takes);
}

} // namespace tolmo::KeyEvents
