#pragma once

// Work that runs on its own, detached from whoever started it, yet can be stopped and awaited: a sync that
// a second caller joins instead of starting another, a loop the owner cancels when it shuts down.

#include "TolmoPlatform/Promise.h"

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <functional>
#include <memory>
#include <type_traits>

namespace tolmo {
namespace detail {

// Starts `body` soon (posted, never inline) on a strand of `executor` of its own; `settle` receives its
// outcome (null on success, CancellationError for a cancellation). Returns what cancels it.
std::function<void()> launchTask(const boost::asio::any_io_executor& executor,
                                 std::function<boost::asio::awaitable<void>()> body,
                                 std::function<void(std::exception_ptr)> settle);

} // namespace detail

// Copies share one task. Dropping every handle neither cancels nor stops the work.
template <class T> class Task {
public:
    // `body` is a callable returning awaitable<T>; it is kept alive until its coroutine ends. Inside it,
    // cancellation is cooperative (see Cancellation.h): the runtime's waits end with CancellationError,
    // and code after one can still await its own clean-up.
    template <class Body> static Task start(const boost::asio::any_io_executor& executor, Body body) {
        static_assert(std::is_same_v<std::invoke_result_t<Body&>, boost::asio::awaitable<T>>,
                      "a task body returns awaitable<T>");
        Task task;
        Promise<T> result = task.result_;
        task.cancel_ = std::make_shared<std::function<void()>>(detail::launchTask(
            executor,
            [result, body = std::make_shared<Body>(std::move(body))]() -> boost::asio::awaitable<void> {
                if constexpr (std::is_void_v<T>) {
                    co_await (*body)();
                    result.resolve();
                } else {
                    result.resolve(co_await (*body)());
                }
            },
            [result](std::exception_ptr error) {
                if (error)
                    result.fail(error);
            }));
        return task;
    }

    // Asks the work to stop. Harmless after it ended, and more than once.
    void cancel() const { (*cancel_)(); }

    bool isFinished() const { return result_.isSettled(); }

    // Each caller gets the task's value (a copy) or its error; a cancelled task gives CancellationError.
    // Cancelling a caller ends only that caller's wait, not the task.
    boost::asio::awaitable<T> value() const { return result_.value(); }

private:
    Task() = default;

    Promise<T> result_;
    std::shared_ptr<std::function<void()>> cancel_;
};

} // namespace tolmo
