/*
 * Builds menu item texts with the chord written into the text itself, so that adding an item and
 * changing its chord give the same format.
 */
#include "TolmoCommon/Views/MenuItems.h"

#include "TolmoCommon/Keyboard/ShortcutText.h"
#include "TolmoCommon/Views/PlainText.h"

#include <QAction>
#include <QMenu>

namespace tolmo::MenuItems {

QString text(const QString& title, const std::optional<KeyChord>& chord) {
    QString text = PlainText::title(title);
    // Appended after the title is escaped, so the chord's own text stays as ShortcutText wrote it.
    if (chord)
        text += QLatin1Char('\t') + QString::fromStdString(ShortcutText::text(*chord));
    return text;
}

QAction* add(QMenu& menu, const QString& title, const std::optional<KeyChord>& chord) {
    auto* action = menu.addAction(text(title, chord));
    return action;
}

void setChord(QAction& action, const QString& title, const std::optional<KeyChord>& chord) {
    action.setText(text(title, chord));
}

} // namespace tolmo::MenuItems
