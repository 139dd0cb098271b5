/*
 * Keeps a movable deadline under a mutex, while a single watcher sleeps towards the value it last
 * saw and compares again on waking. Without a deadline the watcher parks a resumption, which
 * start() takes and resumes.
 */
#include "TolmoTransport/TransportTimeout.h"

#include "TolmoPlatform/Cancellation.h"
#include "TolmoPlatform/Suspension.h"

namespace tolmo {

TransportTimeout::TransportTimeout(Clock& clock, Clock::Duration length)
    : clock_(clock), origin_(clock.now()), length_(length) {}

void TransportTimeout::start() {
    std::shared_ptr<Resumption> waiter;
    {
        std::lock_guard lock(mutex_);
        deadline_ = elapsed() + length_;
        waiter = std::move(waiter_);
        waiter_.reset();
    }
    if (waiter)
        waiter->resume();
}

void TransportTimeout::stop() {
    std::lock_guard lock(mutex_);
    deadline_.reset();
}

boost::asio::awaitable<TransportTimeout::Deadline> TransportTimeout::armedDeadline() {
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (deadline_)
                co_return *deadline_;
        }
        // The deadline is checked again under the lock because start() may have run since the
        // check above and found no waiter to wake.
        co_await suspend([this](std::shared_ptr<Resumption> resumption) {
            std::unique_lock lock(mutex_);
            if (deadline_) {
                // Unlocked first, since the resumed watcher takes the same mutex.
                lock.unlock();
                resumption->resume();
                return;
            }
            waiter_ = std::move(resumption);
        });
    }
}

boost::asio::awaitable<void> TransportTimeout::expiry() {
    for (;;) {
        Deadline awaited = co_await armedDeadline();
        if (auto remaining = awaited - elapsed(); remaining > Clock::Duration::zero())
            co_await clock_.sleep(remaining);
        else
            co_await checkCancellation();
        std::lock_guard lock(mutex_);
        // Armed at 0 with a length of 120, then re-armed at 50, the deadline is 170: the watcher
        // wakes at 120, sees the difference and sleeps 50 more. A removed deadline never equals
        // the awaited one.
        if (deadline_ == awaited)
            co_return;
    }
}

} // namespace tolmo
