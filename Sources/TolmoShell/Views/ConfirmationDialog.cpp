/*
 * Builds a dialog from one queued question and sends the user's reply back to the queue. Button
 * clicks, keys and rejection all meet in the private answer method, which reads the box, closes
 * the dialog and then answers by the question's id. The widgets are built once from the request,
 * and the layout sizes the dialog around them.
 */
#include "TolmoShell/Views/ConfirmationDialog.h"

#include "TolmoCommon/Kit/DesignTokens.h"
#include "TolmoCommon/Views/PlainText.h"
#include "TolmoCommon/Views/ViewTokens.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolmo {

namespace {

// The key that answers the button, shown before its label.
QString keyedLabel(char key, const std::string& label) {
    return PlainText::title(QString(QChar(key)) + QStringLiteral("   ") + PlainText::of(label));
}

// The system's destructive red, readable on either ground.
QColor destructiveRed(const QWidget& widget) {
    return ViewTokens::appearance(widget) == Appearance::dark ? QColor(0xff, 0x45, 0x3a)
                                                              : QColor(0xd7, 0x00, 0x15);
}

} // namespace

ConfirmationDialog::ConfirmationDialog(Confirmations::Question question, Confirmations& confirmations,
                                       QWidget* parent)
    : QDialog(parent), question_(std::move(question)), confirmations_(confirmations) {
    const auto& request = question_.request;
    setWindowTitle(PlainText::of(request.title));
    setFixedWidth(sheetWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);
    // The dialog follows the layout's size hint and the user cannot resize it, so its height comes
    // from the wrapped text.
    column->setSizeConstraint(QLayout::SetFixedSize);

    auto* title = PlainText::label(PlainText::of(request.title));
    title->setFont(ViewTokens::font(DesignTokens::TypeRole::heading));
    title->setWordWrap(true);
    column->addWidget(title);

    message_ = PlainText::label(PlainText::of(request.message));
    message_->setWordWrap(true);
    // 380 less the two 20 pixel margins leaves 340. A fixed width lets the label work out how many
    // lines its message needs.
    message_->setFixedWidth(sheetWidth - 40);
    column->addWidget(message_);

    if (request.stopAskingLabel) {
        stopAsking_ = new QCheckBox(PlainText::title(PlainText::of(*request.stopAskingLabel)));
        stopAsking_->setFocusPolicy(Qt::NoFocus); // keys 1 and 2 stay the answers
        column->addWidget(stopAsking_);
    }

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    second_ = new QPushButton(keyedLabel('1', request.secondLabel));
    confirm_ = new QPushButton(keyedLabel('2', request.confirmLabel));
    // Push buttons in a dialog are auto-default and become the default one on gaining focus.
    // Switching that off here leaves the confirming button as the default.
    second_->setAutoDefault(false);
    confirm_->setDefault(true);
    // Just the label's colour changes; a destructive request keeps the same default button and
    // keys.
    if (request.isDestructive) {
        QPalette red = confirm_->palette();
        red.setColor(QPalette::ButtonText, destructiveRed(*this));
        confirm_->setPalette(red);
    }
    buttons->addWidget(second_);
    buttons->addWidget(confirm_);
    column->addLayout(buttons);

    connect(second_, &QPushButton::clicked, this, [this] { answer(ConfirmationAnswer::second); });
    connect(confirm_, &QPushButton::clicked, this, [this] { answer(ConfirmationAnswer::yes); });
}

void ConfirmationDialog::keyPressEvent(QKeyEvent* event) {
    // The keypad flag is masked out so that 1, 2 and Enter on the number pad also answer. With
    // Ctrl, Shift or another modifier the key goes to QDialog and picks no numbered answer.
    if (event->modifiers() & ~Qt::KeypadModifier) {
        QDialog::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_1:
        answer(ConfirmationAnswer::second);
        return;
    case Qt::Key_2:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        answer(ConfirmationAnswer::yes);
        return;
    default:
        QDialog::keyPressEvent(event); // Escape rejects
    }
}

// Replaces the base behaviour instead of calling it: answer closes the dialog through done, which
// does not come back here, so the queue is answered once.
void ConfirmationDialog::reject() {
    answer(ConfirmationAnswer::no);
}

void ConfirmationDialog::answer(ConfirmationAnswer answer) {
    // Read for each answer, a no included; without a box it is false. The dialog's result code is
    // Accepted for both buttons, so only the value given to the queue tells them apart.
    const bool stops = stopAsking_ && stopAsking_->isChecked();
    // Closed first: the queue's answer may show the next question at once.
    done(answer == ConfirmationAnswer::no ? QDialog::Rejected : QDialog::Accepted);
    confirmations_.answer(question_.id, answer, stops);
}

} // namespace tolmo
