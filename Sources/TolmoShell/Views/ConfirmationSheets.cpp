/*
 * Keeps at most one dialog in step with the head of the confirmation queue. A queue change runs
 * refresh(), which compares question ids, retires a dialog whose question is gone and opens one
 * for the next.
 */
#include "TolmoShell/Views/ConfirmationSheets.h"

#include "TolmoCommon/Confirmations.h"
#include "TolmoCommon/Views/ChangeBridge.h"
#include "TolmoShell/Views/ConfirmationDialog.h"

#include <QWidget>

namespace tolmo {

ConfirmationSheets::ConfirmationSheets(Confirmations& confirmations, QWidget& window)
    : QObject(&window), confirmations_(confirmations), window_(window),
      changes_(new ChangeBridge(confirmations.changes(), this)) {
    connect(changes_, &ChangeBridge::changed, this, &ConfirmationSheets::refresh);
    // A question may already be waiting, and no change would announce it.
    refresh();
}

void ConfirmationSheets::refresh() {
    const auto question = confirmations_.question();
    if (shown_ && (!question || question->id != shown_->questionID())) {
        // Answered: its dialog goes, whoever answered it.
        shown_->hide();
        // Deletion waits for the event loop, so code still running in the dialog can finish.
        shown_->deleteLater();
        shown_ = nullptr;
    }
    if (!question || shown_)
        return;
    shown_ = new ConfirmationDialog(*question, confirmations_, &window_);
    shown_->setWindowModality(Qt::WindowModal);
    shown_->open();
}

} // namespace tolmo
