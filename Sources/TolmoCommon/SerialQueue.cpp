#include "TolmoCommon/SerialQueue.h"

#include "TolmoPlatform/Cancellation.h"

#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/cancellation_signal.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/deferred.hpp>
#include <boost/asio/experimental/parallel_group.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace tolmo::detail {
namespace asio = boost::asio;

asio::awaitable<void> awaitTurn(Promise<void> predecessor) {
    auto executor = co_await asio::this_coro::executor;
    // A wait of its own without a cancellation slot: a cancellation of the caller does not reach it.
    auto waiting =
        asio::co_spawn(executor, predecessor.value(),
                       asio::bind_cancellation_slot(asio::cancellation_slot(), asio::use_awaitable));
    co_await std::move(waiting);
}

} // namespace tolmo::detail

namespace tolmo {
namespace asio = boost::asio;

asio::awaitable<void> runWithin(Clock& clock, Clock::Duration bound,
                                std::function<asio::awaitable<void>()> operation) {
    std::function<asio::awaitable<void>()> sleep = [&clock, bound] { return clock.sleep(bound); };
    co_await runBefore(std::move(sleep), std::move(operation));
}

asio::awaitable<void> runBefore(std::function<asio::awaitable<void>()> overdue,
                                std::function<asio::awaitable<void>()> operation) {
    // Cancelled while it waited for its turn: it ends here without starting.
    co_await checkCancellation();
    auto executor = co_await asio::this_coro::executor;
    // Cancellation is cooperative, as in the runtime's tasks: a cut operation's clean-up (handing back a
    // connection, putting a change back) can still await, instead of Asio throwing at its first co_await.
    auto cooperative = [&operation]() -> asio::awaitable<void> {
        co_await asio::this_coro::throw_if_cancelled(false);
        co_await operation();
    };
    // The group cancels the other child once one has ended and completes when both have.
    // Everything is named before it is awaited (g++ 12 destroys temporaries of a co_await expression twice).
    auto group =
        asio::experimental::make_parallel_group(asio::co_spawn(executor, cooperative(), asio::deferred),
                                                asio::co_spawn(executor, overdue(), asio::deferred));
    auto both = std::move(group).async_wait(asio::experimental::wait_for_one(), asio::use_awaitable);
    auto [order, operationError, overdueError] = co_await std::move(both);
    if (order[0] == 0) {
        if (operationError)
            std::rethrow_exception(translateCancellation(operationError));
        co_return;
    }
    if (overdueError)
        std::rethrow_exception(translateCancellation(overdueError));
    throw SerialQueue::NotAnsweredError();
}

} // namespace tolmo
