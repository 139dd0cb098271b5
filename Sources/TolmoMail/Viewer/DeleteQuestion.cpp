/*
 * Puts the delete confirmation to the user and stores the wish not to be asked again. approves
 * asks without looking at the setting, so a caller checks asks first.
 */
#include "TolmoMail/Viewer/DeleteQuestion.h"

#include "TolmoCommon/SettingsKey.h"

namespace tolmo {

ConfirmationRequest DeleteQuestion::request() {
    return {.title = "Delete message?",
            .message = "The message is moved to Trash.",
            .secondLabel = "Cancel",
            .confirmLabel = "Delete",
            .isDestructive = true,
            .stopAskingLabel = "Always delete without asking"};
}

bool DeleteQuestion::asks() const {
    return settings_.value(SettingsKey::mailConfirmDelete);
}

boost::asio::awaitable<bool> DeleteQuestion::approves() const {
    ConfirmationRequest question = request(); // named: g++ 12 destroys an awaited aggregate twice
    const ConfirmationOutcome outcome = co_await confirmations_.ask(std::move(question));
    // Leaves before the tick box is looked at, so cancelling with the box ticked keeps the
    // question on.
    if (outcome.answer != ConfirmationAnswer::yes)
        co_return false;
    if (outcome.stopsAsking.value_or(false))
        settings_.set(false, SettingsKey::mailConfirmDelete);
    co_return true;
}

} // namespace tolmo
