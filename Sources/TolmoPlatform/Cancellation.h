#pragma once

// Cancellation is not a failure: it ends work the user or the process no longer wants. It is its own type,
// deliberately not a std::exception, so a `catch (const std::exception&)` that reports failures lets it pass
// untouched; code that catches everything (`catch (...)`) must catch CancellationError first.

#include <boost/asio/awaitable.hpp>
#include <boost/system/error_code.hpp>
#include <exception>

namespace tolmo {

class CancellationError final {
public:
    const char* what() const noexcept { return "cancelled"; }
};

// True for CancellationError and for an Asio operation aborted by a cancellation signal.
bool isCancellation(const std::exception_ptr& error) noexcept;
bool isCancellation(const boost::system::error_code& error) noexcept;

// The one place where Asio's way of reporting cancellation (a system_error with operation_aborted) becomes
// CancellationError; every other error is returned unchanged. The runtime's tasks, actors and waits pass
// their errors through this, so callers only ever see CancellationError.
std::exception_ptr translateCancellation(std::exception_ptr error) noexcept;

// Whether the calling coroutine has been asked to stop. Cancellation is cooperative: the runtime's waits
// (sleeps, stream reads, task and promise values) end with CancellationError once it is asked; other code
// checks here between steps.
boost::asio::awaitable<bool> isCancelled();
boost::asio::awaitable<void> checkCancellation(); // throws CancellationError when asked to stop

} // namespace tolmo
