/*
 * Tells the time from std::chrono::steady_clock and sleeps on a timer bound to the calling
 * coroutine's executor, ending with CancellationError when the coroutine is cancelled.
 */
#include "TolmoPlatform/SystemClock.h"

#include "TolmoPlatform/Cancellation.h"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/system/system_error.hpp>

namespace tolmo {
namespace asio = boost::asio;

Clock::TimePoint SystemClock::now() const {
    return std::chrono::steady_clock::now();
}

asio::awaitable<void> SystemClock::sleep(Duration duration) {
    co_await checkCancellation();
    asio::steady_timer timer(co_await asio::this_coro::executor, duration);
    // as_tuple returns the error as a value, so cancellation can be told from other failures.
    auto [error] = co_await timer.async_wait(asio::as_tuple(asio::use_awaitable));
    if (isCancellation(error))
        throw CancellationError{};
    if (error)
        throw boost::system::system_error(error, "sleep");
}

} // namespace tolmo
