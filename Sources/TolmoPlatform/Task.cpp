#include "TolmoPlatform/Task.h"

#include "TolmoPlatform/Cancellation.h"

#include <atomic>
#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/cancellation_signal.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/this_coro.hpp>

namespace tolmo::detail {
namespace asio = boost::asio;

namespace {

// Lives as long as the task's coroutine or a handle that can cancel it.
struct TaskControl {
    explicit TaskControl(const asio::any_io_executor& executor) : strand(asio::make_strand(executor)) {}

    asio::strand<asio::any_io_executor> strand;
    asio::cancellation_signal signal; // touched only on the strand
    std::atomic<bool> cancelRequested = false;
};

} // namespace

std::function<void()> launchTask(const asio::any_io_executor& executor,
                                 std::function<asio::awaitable<void>()> body,
                                 std::function<void(std::exception_ptr)> settle) {
    auto control = std::make_shared<TaskControl>(executor);
    // Posted, never run inline: the starter finishes what it does before the body's first step, as when
    // it starts the task from the executor the body runs on.
    asio::post(control->strand, [control, body = std::move(body), settle = std::move(settle)]() mutable {
        asio::co_spawn(
            control->strand,
            [control, body = std::move(body)]() -> asio::awaitable<void> {
                // Cancellation is cooperative: an await after it does not throw by itself, so clean-up can
                // run.
                co_await asio::this_coro::throw_if_cancelled(false);
                // A cancel that came before the start found no coroutine to signal.
                if (control->cancelRequested)
                    throw CancellationError{};
                co_await body();
            },
            asio::bind_cancellation_slot(control->signal.slot(),
                                         [control, settle = std::move(settle)](std::exception_ptr error) {
                                             settle(translateCancellation(error));
                                         }));
    });
    return [control] {
        if (control->cancelRequested.exchange(true))
            return;
        asio::post(control->strand, [control] { control->signal.emit(asio::cancellation_type::terminal); });
    };
}

} // namespace tolmo::detail
