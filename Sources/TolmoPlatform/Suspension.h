#pragma once

// The one way the runtime parks a coroutine until some other thread or event says go: promises, tasks,
// streams and the manual clock are built on it, so waking, cancelling and keeping the event loop alive
// behave the same everywhere.

#include <boost/asio/awaitable.hpp>
#include <exception>
#include <functional>
#include <memory>

namespace tolmo {

// A suspended coroutine, resumed at most once from any thread. Resuming never runs the coroutine inline: it
// continues later on its own executor. While it waits, its executor counts it as outstanding work, so an
// event loop does not run dry under it.
class Resumption {
public:
    virtual ~Resumption() = default;

    // Resumes with success, or with `error` rethrown at the suspension point. False when it was resumed
    // already (for instance by its cancellation).
    virtual bool resume(std::exception_ptr error = nullptr) = 0;
    virtual bool isPending() const = 0;
};

// Suspends the calling coroutine and hands its resumption to `park`, which runs before suspend returns
// control to anyone (so it can check a condition and store the resumption under the same lock, or resume
// it at once). A cancellation of the waiting coroutine resumes it with CancellationError; one that arrived
// earlier ends suspend with CancellationError without calling `park`.
boost::asio::awaitable<void> suspend(std::function<void(std::shared_ptr<Resumption>)> park);

} // namespace tolmo
