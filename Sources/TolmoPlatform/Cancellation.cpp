/*
 * Recognises both forms a cancellation arrives in and turns either into CancellationError. Stored
 * exceptions are told apart by rethrowing them and catching by type, while the coroutine checks
 * read the cancellation state of the coroutine awaiting them.
 */
#include "TolmoPlatform/Cancellation.h"

#include <boost/asio/error.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/system/system_error.hpp>

namespace tolmo {

bool isCancellation(const boost::system::error_code& error) noexcept {
    return error == boost::asio::error::operation_aborted;
}

bool isCancellation(const std::exception_ptr& error) noexcept {
    // Rethrowing a null pointer is undefined, so null is answered first; translateCancellation
    // then returns it as it came.
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const CancellationError&) {
        return true;
    } catch (const boost::system::system_error& failure) {
        // Only the code decides: a system_error with connection_refused gives false, one with
        // operation_aborted true.
        return isCancellation(failure.code());
    } catch (...) {
        return false;
    }
}

std::exception_ptr translateCancellation(std::exception_ptr error) noexcept {
    if (!isCancellation(error))
        return error;
    return std::make_exception_ptr(CancellationError{});
}

boost::asio::awaitable<bool> isCancelled() {
    auto state = co_await boost::asio::this_coro::cancellation_state;
    bool cancelled = state.cancelled() != boost::asio::cancellation_type::none;
    co_return cancelled;
}

boost::asio::awaitable<void> checkCancellation() {
    // Awaited into a variable: g++ 12 miscompiles a co_await in the condition of an if (a trap at run time).
    bool cancelled = co_await isCancelled();
    if (cancelled)
        throw CancellationError{};
}

} // namespace tolmo
