#pragma once

// Carries the computer's wake from sleep to the sync schedule: any number of signals before one take count
// as one wake, and a nap waiting for one ends as soon as it is pending.

#include <boost/asio/awaitable.hpp>
#include <map>
#include <memory>
#include <mutex>

namespace tolmo {

class Resumption;

class WakeSignal {
public:
    // Marks a wake pending and wakes every waiter; from any thread, never suspends.
    void signal();
    // Returns once a wake is pending, or at once when the caller is cancelled; leaves the flag as it is.
    boost::asio::awaitable<void> pending();
    // Whether a wake was pending, clearing it in the same step.
    bool takePending();

    // Callers suspended in pending().
    std::size_t waiterCount() const;

private:
    mutable std::mutex mutex_;
    bool isPending_ = false;
    int nextWaiter_ = 0;
    std::map<int, std::shared_ptr<Resumption>> waiters_;
};

} // namespace tolmo
