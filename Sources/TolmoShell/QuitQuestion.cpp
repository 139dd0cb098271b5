/*
 * Tracks open composers by id and puts the quit question through Confirmations, where a second
 * caller can answer it.
 */
#include "TolmoShell/QuitQuestion.h"

namespace tolmo {

void QuitQuestion::composerOpened(const std::string& id, std::function<void()> showMainWindow) {
    openComposers_.insert(id);
    showMainWindow_ = std::move(showMainWindow);
}

void QuitQuestion::composerClosed(const std::string& id) {
    openComposers_.erase(id);
}

ConfirmationRequest QuitQuestion::request() {
    return {"Quit tolmo?", "The app closes. Unsent mail is lost.", "Cancel", "Quit", true, std::nullopt};
}

bool QuitQuestion::answerQuit() {
    const auto shown = confirmations_.question();
    // The whole request is compared, so a different question on show is never answered by mistake.
    if (!shown || shown->request != request())
        return false;
    confirmations_.answer(shown->id, ConfirmationAnswer::yes, false);
    return true;
}

boost::asio::awaitable<bool> QuitQuestion::ask() {
    // Empty until a composer has opened, and calling an empty std::function throws. Closing
    // composers does not clear it.
    if (showMainWindow_)
        showMainWindow_();
    auto question = request(); // named: g++ 12 destroys an aggregate temporary of a co_await twice
    const auto outcome = co_await confirmations_.ask(std::move(question));
    co_return outcome.answer == ConfirmationAnswer::yes;
}

} // namespace tolmo
