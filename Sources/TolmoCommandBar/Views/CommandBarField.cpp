/*
 * Turns key presses and edits in a line edit into calls on the model, which holds the buffer and
 * the chips. Tab is taken in event, the arrows and Backspace in keyPressEvent, and what neither
 * claims falls through to QLineEdit.
 */
#include "TolmoCommandBar/Views/CommandBarField.h"

#include "TolmoCommandBar/CommandBarModel.h"

#include <QKeyEvent>

namespace tolmo {

CommandBarField::CommandBarField(CommandBarModel& model, QWidget* parent) : QLineEdit(parent), model_(model) {
    setFrame(false);
    setPlaceholderText(QStringLiteral("Type a command"));
    // textEdited reports the user's edits but not setText, so text written into the field by code
    // does not return to the model.
    connect(this, &QLineEdit::textEdited, this,
            [this](const QString& text) { model_.setBuffer(text.toStdString()); });
    connect(this, &QLineEdit::returnPressed, this, [this] { model_.run(); });
}

bool CommandBarField::event(QEvent* event) {
    // QWidget::event moves the focus on Tab before keyPressEvent sees it.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            model_.commitSelected();
            return true;
        }
        // Shift+Tab arrives as Backtab; swallowing it keeps the focus here.
        if (key->key() == Qt::Key_Backtab)
            return true;
    }
    return QLineEdit::event(event);
}

void CommandBarField::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Up:
        model_.moveSelection(-1);
        return;
    case Qt::Key_Down:
        model_.moveSelection(1);
        return;
    case Qt::Key_Backspace:
        // With text left, Backspace must delete a character, not a chip.
        if (model_.buffer().empty() && !model_.chips().empty()) {
            model_.uncommitLast();
            return;
        }
        break;
    default:
        break;
    }
    QLineEdit::keyPressEvent(event);
}

} // namespace tolmo
