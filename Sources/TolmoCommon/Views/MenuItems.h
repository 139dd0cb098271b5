#pragma once

// Menu items that show the chord of their binding and register no shortcut: a key reaches a command only
// through the key filter, so the chord shown and the chord that works are the same binding.

#include "TolmoCommon/Keyboard/KeyChord.h"

#include <QString>
#include <optional>

class QAction;
class QMenu;

namespace tolmo::MenuItems {

// The item's text: the title (every "&" a character) and, after a tab, the chord as Linux menus write it
// ("Ctrl+Shift+K"), which the menu shows in its shortcut column.
QString text(const QString& title, const std::optional<KeyChord>& chord);

QAction* add(QMenu& menu, const QString& title, const std::optional<KeyChord>& chord);
// For an item whose binding changed: the same title with the new chord.
void setChord(QAction& action, const QString& title, const std::optional<KeyChord>& chord);

} // namespace tolmo::MenuItems
