#pragma once

#include "TolmoPlatform/Clock.h"
#include "TolmoPlatform/Promise.h"
#include "TolmoPlatform/Task.h"
#include "TolmoShared/Error.h"

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <functional>
#include <mutex>
#include <optional>
#include <type_traits>

namespace tolmo {
namespace detail {

// Waits for the operation before this one to end, whatever its outcome; cancelling the waiter does not
// end the wait early, so a cancelled operation still keeps its place in the queue.
boost::asio::awaitable<void> awaitTurn(Promise<void> predecessor);

} // namespace detail

// Runs `operation` against a sleep of `bound`: the first to end decides, and both have ended before this
// returns (a late operation is told to stop, and waited for). Past the bound it fails with
// SerialQueue::NotAnsweredError; the operation's own error passes unchanged.
boost::asio::awaitable<void> runWithin(Clock& clock, Clock::Duration bound,
                                       std::function<boost::asio::awaitable<void>()> operation);
// The same against `overdue`, which ends once the operation has taken too long, however it judges that.
boost::asio::awaitable<void> runBefore(std::function<boost::asio::awaitable<void>()> overdue,
                                       std::function<boost::asio::awaitable<void>()> operation);

// Runs asynchronous operations one after another, in the order they were handed in, each within a time
// bound on `clock`. An operation that overruns the bound is cancelled; its caller gets NotAnsweredError
// once it has returned, and the next operation starts only then.
class SerialQueue {
public:
    // No text of its own: callers word it for the user.
    class NotAnsweredError final : public Error {
    public:
        NotAnsweredError() : Error("") {}
        std::string typeName() const override { return "NotAnsweredError"; }
        bool operator==(const NotAnsweredError&) const { return true; }
    };

    // `executor` runs the operations (the shared pool's, as a rule).
    SerialQueue(Clock::Duration bound, Clock& clock, boost::asio::any_io_executor executor)
        : bound_(bound), clock_(clock), executor_(std::move(executor)) {}
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    Clock::Duration bound() const { return bound_; }

    // Queues `operation` (a callable returning awaitable<T>) and returns at once with its task: the
    // operation's value or error, NotAnsweredError when it outlasted the bound, CancellationError when the
    // task was cancelled. A task cancelled before its turn keeps its place and fails without running.
    template <class Operation> auto enqueue(Operation operation) {
        using Value = typename std::invoke_result_t<Operation&>::value_type;
        Promise<void> done;
        Promise<void> predecessor;
        {
            std::lock_guard lock(mutex_);
            predecessor = tail_;
            tail_ = done;
        }
        return Task<Value>::start(executor_,
                                  [predecessor, done, operation = std::move(operation), &clock = clock_,
                                   bound = bound_]() mutable -> boost::asio::awaitable<Value> {
                                      struct Ended {
                                          Promise<void> done;
                                          ~Ended() { done.resolve(); }
                                      } ended{done};
                                      co_await detail::awaitTurn(predecessor);
                                      // Named before it is awaited: g++ 12 destroys temporaries of a co_await
                                      // expression twice.
                                      if constexpr (std::is_void_v<Value>) {
                                          std::function<boost::asio::awaitable<void>()> run =
                                              [&]() -> boost::asio::awaitable<void> { co_await operation(); };
                                          co_await runWithin(clock, bound, std::move(run));
                                      } else {
                                          std::optional<Value> value;
                                          std::function<boost::asio::awaitable<void>()> run =
                                              [&]() -> boost::asio::awaitable<void> {
                                              value.emplace(co_await operation());
                                          };
                                          co_await runWithin(clock, bound, std::move(run));
                                          co_return std::move(*value);
                                      }
                                  });
    }

private:
    static Promise<void> ended() {
        Promise<void> promise;
        promise.resolve();
        return promise;
    }

    Clock::Duration bound_;
    Clock& clock_;
    boost::asio::any_io_executor executor_;
    std::mutex mutex_; // guards only the exchange of the tail
    Promise<void> tail_ = ended();
};

} // namespace tolmo
