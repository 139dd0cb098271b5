/*
 * Runs the operation and a clock sleep as two coroutines on the caller's executor and reports
 * whether the operation ended first without an error. An exception from the operation is not
 * passed on; it reads as false, the same as reaching the bound.
 */
#include "TolmoTransport/BoundedWait.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/deferred.hpp>
#include <boost/asio/experimental/parallel_group.hpp>
#include <boost/asio/this_coro.hpp>

namespace tolmo::BoundedWait {

namespace asio = boost::asio;

asio::awaitable<bool> run(Clock::Duration duration, Clock& clock,
                          std::function<asio::awaitable<void>()> operation) {
    auto executor = co_await asio::this_coro::executor;
    auto finishing = [&operation]() -> asio::awaitable<bool> {
        co_await operation();
        co_return true;
    };
    // Swallowing the error of a cancelled sleep lets this child end normally either way.
    auto sleeping = [&clock, duration]() -> asio::awaitable<bool> {
        try {
            co_await clock.sleep(duration);
        } catch (...) {
        }
        co_return false;
    };
    // wait_for_one cancels the other child and waits for both before it completes.
    auto [order, operationError, finished, sleepError, slept] =
        co_await asio::experimental::make_parallel_group(
            asio::co_spawn(executor, finishing(), asio::deferred),
            asio::co_spawn(executor, sleeping(), asio::deferred))
            .async_wait(asio::experimental::wait_for_one(), asio::deferred);
    (void)sleepError;
    (void)slept;
    // An operation that still completes after the sleep has won gives order[0] == 1, so it counts
    // as too late.
    co_return order[0] == 0 && !operationError && finished;
}

} // namespace tolmo::BoundedWait
