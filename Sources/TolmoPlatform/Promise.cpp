/*
 * Waits for settlement, then reports the error if there is one. The flag is checked and the waiter
 * queued under the mutex settle() takes, so a settlement can't slip in between and miss the
 * waiter.
 */
#include "TolmoPlatform/Promise.h"

namespace tolmo::detail {

boost::asio::awaitable<void> PromiseCore::waitSettled() {
    co_await suspend([this](std::shared_ptr<Resumption> waiter) {
        std::unique_lock lock(mutex_);
        if (settled_) {
            lock.unlock();
            waiter->resume();
            return;
        }
        // Drops cancelled waiters, which would otherwise pile up until settlement.
        std::erase_if(waiters_, [](const auto& earlier) { return !earlier->isPending(); });
        waiters_.push_back(std::move(waiter));
    });
    std::lock_guard lock(mutex_);
    if (error_)
        std::rethrow_exception(error_);
}

bool PromiseCore::isSettled() const {
    std::lock_guard lock(mutex_);
    return settled_;
}

} // namespace tolmo::detail
