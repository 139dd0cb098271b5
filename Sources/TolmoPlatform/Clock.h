#pragma once

// Everything with a time bound takes a Clock instead of reading the system's time, so tests run bounds of
// minutes on a ManualClock in microseconds.

#include <boost/asio/awaitable.hpp>
#include <chrono>

namespace tolmo {

class Clock {
public:
    using Duration = std::chrono::steady_clock::duration;
    using TimePoint = std::chrono::steady_clock::time_point;

    virtual ~Clock() = default;

    virtual TimePoint now() const = 0;

    // Returns once `duration` has passed (a zero or negative one still gives way to other work first).
    // Cancelling the sleeper ends it at once with CancellationError.
    virtual boost::asio::awaitable<void> sleep(Duration duration) = 0;
};

} // namespace tolmo
