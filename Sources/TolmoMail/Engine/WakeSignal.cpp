/*
 * Keeps one flag for the wake and a numbered map of suspended callers, both under one mutex.
 * signal() sets the flag and empties the map; pending() returns while the flag is set, and only
 * takePending() clears it.
 */
#include "TolmoMail/Engine/WakeSignal.h"

#include "TolmoPlatform/Cancellation.h"
#include "TolmoPlatform/Suspension.h"

#include <utility>
#include <vector>

namespace tolmo {

void WakeSignal::signal() {
    std::vector<std::shared_ptr<Resumption>> woken;
    {
        std::lock_guard lock(mutex_);
        isPending_ = true;
        for (auto& [number, waiter] : waiters_)
            woken.push_back(std::move(waiter));
        waiters_.clear();
    }
    // Resumed after the lock is released, so whatever resume() runs may take the mutex again.
    for (auto& waiter : woken)
        waiter->resume();
}

boost::asio::awaitable<void> WakeSignal::pending() {
    int number = 0;
    {
        std::lock_guard lock(mutex_);
        number = ++nextWaiter_;
    }
    try {
        co_await suspend([this, number](std::shared_ptr<Resumption> resumption) {
            // The flag is tested and the waiter entered under one lock, so a signal() cannot fall
            // between the two and be missed.
            std::unique_lock lock(mutex_);
            if (isPending_) {
                lock.unlock();
                resumption->resume();
                return;
            }
            waiters_.emplace(number, std::move(resumption));
        });
    } catch (const CancellationError&) {
        // Its own entry only: others waiting at the same time stay.
        std::lock_guard lock(mutex_);
        waiters_.erase(number);
    }
}

bool WakeSignal::takePending() {
    std::lock_guard lock(mutex_);
    return std::exchange(isPending_, false);
}

std::size_t WakeSignal::waiterCount() const {
    std::lock_guard lock(mutex_);
    return waiters_.size();
}

} // namespace tolmo
