/*
 * Decides which single toast shows and what follows it. A result toast starts a timer task that
 * takes it away again; running toasts wait in a list, and the newest still running comes back once
 * the result has faded. One counter numbers both kinds, so a press, a dismissal or a timer meant
 * for an earlier toast doesn't touch a later one.
 */
#include "TolmoCommon/Toasts.h"

#include "TolmoPlatform/Cancellation.h"

#include <algorithm>

namespace tolmo {

Toasts::~Toasts() {
    cancelFade();
}

void Toasts::show(const std::string& message, std::optional<ToastAction> action) {
    cancelFade();
    int id = ++nextNumber_;
    std::optional<std::string> label;
    if (action)
        label = action->label;
    action_ = std::move(action);
    setCurrent(Toast{id, message, Toast::Result{label}});

    auto deadline = clock_.now() + lifetime;
    // The task holds a weak pointer, so a waiting fade doesn't keep the toasts alive.
    fading_ = Task<void>::start(
        main_, [weak = weak_from_this(), id, deadline, &clock = clock_]() -> boost::asio::awaitable<void> {
            co_await clock.sleep(deadline - clock.now());
            bool cancelled = co_await isCancelled();
            auto self = weak.lock();
            if (cancelled || !self)
                co_return;
            if (self->current_ && self->current_->id == id)
                self->fadeResult();
        });
}

Toasts::BusyHandle Toasts::busy(const std::string& message) {
    cancelFade();
    // An action left over from a covered result would run when this running toast is pressed, as
    // press doesn't look at the kind.
    action_.reset();
    int id = ++nextNumber_;
    running_.push_back({id, message});
    setCurrent(Toast{id, message, Toast::Running{}});
    return BusyHandle(id, weak_from_this());
}

void Toasts::BusyHandle::end() const {
    if (auto toasts = toasts_.lock())
        toasts->end(id_);
}

void Toasts::press(int id) {
    if (!current_ || current_->id != id || !action_)
        return;
    // The action leaves the toast before it runs, so it can't run twice, and a toast it shows
    // itself isn't overwritten here.
    ToastAction action = std::move(*action_);
    action_.reset();
    setCurrent(Toast{id, current_->message, Toast::Result{std::nullopt}});
    action.run();
}

void Toasts::dismiss(int id) {
    if (current_ && current_->id == id && !current_->isRunning())
        fadeResult();
}

void Toasts::setCurrent(std::optional<Toast> toast) {
    if (toast == current_)
        return;
    current_ = std::move(toast);
    changes_.notify();
}

void Toasts::cancelFade() {
    if (fading_)
        fading_->cancel();
    fading_.reset();
}

void Toasts::fadeResult() {
    cancelFade();
    action_.reset();
    setCurrent(latestRunning());
}

void Toasts::end(int id) {
    auto found =
        std::find_if(running_.begin(), running_.end(), [id](const Running& entry) { return entry.id == id; });
    if (found == running_.end())
        return;
    running_.erase(found);
    // A result toast that shows stays; the latest running toast shows again when it fades.
    if (current_ && current_->isRunning())
        setCurrent(latestRunning());
}

std::optional<Toast> Toasts::latestRunning() const {
    if (running_.empty())
        return std::nullopt;
    // With 1 and 2 running, ending 1 leaves 2 on show, while ending 2 brings back 1.
    return Toast{running_.back().id, running_.back().message, Toast::Running{}};
}

} // namespace tolmo
