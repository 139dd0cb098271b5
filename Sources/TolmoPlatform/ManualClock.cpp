/*
 * Keeps a time that moves only through advance(), and a map of sleepers ordered by deadline, then
 * by arrival number. sleep() files a Resumption there, advance() takes out and resumes those that
 * are due, and the destructor resumes the rest with an error. sleep() and advance() release the
 * mutex before they resume anyone.
 */
#include "TolmoPlatform/ManualClock.h"

#include "TolmoPlatform/Cancellation.h"
#include "TolmoPlatform/Suspension.h"

#include <vector>

namespace tolmo {

ManualClock::ManualClock(TimePoint start) : now_(start) {}

ManualClock::~ManualClock() {
    auto cancelled = std::make_exception_ptr(CancellationError{});
    for (auto& [deadline, sleeper] : sleepers_)
        sleeper->resume(cancelled);
}

Clock::TimePoint ManualClock::now() const {
    std::lock_guard lock(mutex_);
    return now_;
}

boost::asio::awaitable<void> ManualClock::sleep(Duration duration) {
    co_await suspend([this, duration](std::shared_ptr<Resumption> sleeper) {
        std::unique_lock lock(mutex_);
        if (duration <= Duration::zero()) {
            lock.unlock();
            sleeper->resume();
            return;
        }
        // Cancelled sleepers stay in the map until a later sleep() or advance() clears them.
        std::erase_if(sleepers_, [](const auto& entry) { return !entry.second->isPending(); });
        sleepers_.emplace(std::pair(now_ + duration, nextArrival_++), std::move(sleeper));
    });
}

void ManualClock::advance(Duration duration) {
    std::vector<std::shared_ptr<Resumption>> due;
    {
        std::lock_guard lock(mutex_);
        now_ += duration;
        // The largest arrival number makes the bound include equal deadlines: at time 10, (10, 3)
        // is due and (11, 0) is not.
        auto end = sleepers_.upper_bound(std::pair(now_, UINT64_MAX));
        for (auto entry = sleepers_.begin(); entry != end; ++entry)
            due.push_back(std::move(entry->second));
        sleepers_.erase(sleepers_.begin(), end);
    }
    for (auto& sleeper : due)
        sleeper->resume();
}

std::size_t ManualClock::sleeperCount() const {
    std::lock_guard lock(mutex_);
    std::size_t count = 0;
    for (const auto& [deadline, sleeper] : sleepers_)
        count += sleeper->isPending() ? 1 : 0;
    return count;
}

} // namespace tolmo
