#pragma once

// A re-armable deadline on a clock, watched by one task: the code that drives a connection arms it whenever
// the server owes an answer from that moment on and disarms it when none is owed; the watcher learns when
// an armed deadline passed without being moved. Arming is a clock read and two field writes, so it can be
// done on every read or write; no timer moves with the deadline, the sleeping watcher notices on waking.

#include "TolmoPlatform/Clock.h"

#include <boost/asio/awaitable.hpp>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>

namespace tolmo {

class Resumption;

class TransportTimeout {
public:
    // The length of every IMAP time-out; the user text of a timed-out connection quotes it.
    static constexpr std::chrono::seconds bound{120};

    // Starts disarmed. `clock` must outlive the time-out.
    TransportTimeout(Clock& clock, Clock::Duration length);

    // Arms or re-arms: the deadline becomes now plus the length. Any thread, never waits.
    void start();
    // Disarms; a sleeping watcher is not woken, it finds the deadline gone when it wakes. Any thread.
    void stop();

    // Returns once an armed deadline has passed without being moved or removed meanwhile; fails only with
    // CancellationError. One watcher at a time.
    boost::asio::awaitable<void> expiry();

private:
    using Deadline = Clock::Duration; // measured from the time-out's creation

    boost::asio::awaitable<Deadline> armedDeadline();
    Deadline elapsed() const { return clock_.now() - origin_; }

    Clock& clock_;
    const Clock::TimePoint origin_;
    const Clock::Duration length_;

    mutable std::mutex mutex_;
    std::optional<Deadline> deadline_;
    std::shared_ptr<Resumption> waiter_;
};

} // namespace tolmo
