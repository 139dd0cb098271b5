#pragma once

#include "TolmoCommon/Confirmations.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

namespace tolmo {

// One question of the confirmation queue as a window-modal dialog, 380 pixels wide: the title, the
// message wrapped to as many lines as it needs, the stop-asking box when the request offers one, and the
// second and confirming buttons with their keys. 1 answers the second button; 2 and Return confirm;
// Escape and closing the dialog answer no. Each way answers the queue once, with the box's state.
class ConfirmationDialog : public QDialog {
public:
    static constexpr int sheetWidth = 380;

    // `confirmations` outlives the dialog.
    ConfirmationDialog(Confirmations::Question question, Confirmations& confirmations,
                       QWidget* parent = nullptr);

    int questionID() const { return question_.id; }
    QPushButton& secondButton() const { return *second_; }
    QPushButton& confirmButton() const { return *confirm_; }
    // Null when the request offers no stop-asking box.
    QCheckBox* stopAsking() const { return stopAsking_; }
    const QLabel& message() const { return *message_; }

    // Escape and the window's close.
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void answer(ConfirmationAnswer answer);

    Confirmations::Question question_;
    Confirmations& confirmations_;
    QLabel* message_;
    QCheckBox* stopAsking_ = nullptr;
    QPushButton* second_;
    QPushButton* confirm_;
};

} // namespace tolmo
