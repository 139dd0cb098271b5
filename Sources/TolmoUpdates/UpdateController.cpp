/*
 * Holds whether a check may begin and what the last one found, and runs each check as a task on
 * the main executor. With a checker, start() allows checks; a running check forbids another until
 * its outcome is stored.
 */
#include "TolmoUpdates/UpdateController.h"

namespace tolmo {

namespace asio = boost::asio;

std::optional<std::string> UpdateController::configuredFeed() {
    std::string feed = TOLMO_UPDATE_FEED;
    if (feed.empty())
        return std::nullopt;
    return feed;
}

UpdateController::UpdateController(asio::any_io_executor main, std::optional<UpdateChecker> checker)
    : main_(std::move(main)), checker_(std::move(checker)) {}

void UpdateController::start() {
    if (started_)
        return;
    started_ = true;
    canCheck_ = checker_.has_value();
    changed.notify();
}

std::optional<std::string> UpdateController::unavailableReason() const {
    if (!started_ || !checker_)
        return noChecks;
    if (!canCheck_)
        return checkUnderWay;
    return std::nullopt;
}

void UpdateController::setCanCheck(bool canCheck) {
    if (canCheck == canCheck_)
        return;
    canCheck_ = canCheck;
    changed.notify();
}

void UpdateController::checkForUpdates() {
    if (unavailableReason())
        return;
    setCanCheck(false);
    // The task has its own copy of the checker and a weak pointer to the controller, so a
    // controller destroyed meanwhile is not kept alive and the outcome is dropped.
    Task<void>::start(main_, [weak = weak_from_this(), checker = *checker_]() -> asio::awaitable<void> {
        auto outcome = co_await checker.check();
        if (auto self = weak.lock()) {
            // Both fields change before the one notice, because UpdateAnnouncer reads the outcome
            // in the same call that sees the check end.
            self->outcome_ = std::move(outcome);
            self->canCheck_ = true;
            self->changed.notify();
        }
    });
}

} // namespace tolmo
