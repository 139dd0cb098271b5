#pragma once

// Qt's key events as the keyboard layer's presses: Ctrl is command, Alt option, Meta (Super) control;
// keys without text are their SpecialKeyScalar; a lone modifier key is a modifier change. Letters, digits
// and ASCII symbols take their text from the key itself, since Ctrl turns an event's text into a control
// character.

#include "TolmoCommon/Keyboard/KeyPress.h"

#include <optional>

class QEvent;
class QKeyEvent;
class QWidget;

namespace tolmo::KeyEvents {

// Nothing for an event that is neither a key press nor a shortcut override.
std::optional<KeyPress> press(const QKeyEvent& event);

// Whether typing into the widget makes text: an editable line, text edit, spin box or combo box, or a
// widget marked as taking text (a web editor), or inside one.
bool takesText(const QWidget* widget);
void markTakesText(QWidget& widget, bool takes = true);

} // namespace tolmo::KeyEvents
