#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace tolmo {

class ChangeBridge;
class ConfirmationDialog;
class Confirmations;

// Shows the question at the head of the confirmation queue over the window, one dialog per question:
// the next one opens only once the one before is answered.
class ConfirmationSheets : public QObject {
public:
    // Both outlive the sheets.
    ConfirmationSheets(Confirmations& confirmations, QWidget& window);

    // The dialog on show, if any.
    ConfirmationDialog* shown() const { return shown_; }

private:
    void refresh();

    Confirmations& confirmations_;
    QWidget& window_;
    QPointer<ConfirmationDialog> shown_;
    ChangeBridge* changes_;
};

} // namespace tolmo
