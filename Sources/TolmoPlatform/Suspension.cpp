/*
 * Parks a coroutine by wrapping its completion handler in a shared Resumption. suspend first
 * checks for an earlier cancellation, then wraps the handler, connects its cancellation slot and
 * calls park. The first call of resume takes the handler and executor out under the mutex and
 * passes them to detail::handOver; later calls find nothing and return false.
 */
#include "TolmoPlatform/Suspension.h"

#include "TolmoPlatform/Cancellation.h"
#include "TolmoPlatform/HandOver.h"

#include <boost/asio/associated_cancellation_slot.hpp>
#include <boost/asio/associated_executor.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/execution/outstanding_work.hpp>
#include <boost/asio/prefer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <mutex>
#include <optional>

namespace tolmo {
namespace {

namespace asio = boost::asio;

template <class Handler> class HandlerResumption final : public Resumption {
public:
    // executor_ is declared before handler_ and so initialised first, while `handler` has not yet
    // been moved from.
    explicit HandlerResumption(Handler handler)
        : executor_(asio::prefer(asio::get_associated_executor(handler),
                                 asio::execution::outstanding_work.tracked)),
          handler_(std::move(handler)) {}

    bool resume(std::exception_ptr error) override {
        // Both are moved to locals so that handOver runs after the mutex is released, and emptying
        // handler_ is what makes a second resume fail.
        std::optional<Handler> handler;
        std::optional<Executor> executor;
        {
            std::lock_guard lock(mutex_);
            if (!handler_)
                return false;
            handler.emplace(std::move(*handler_));
            handler_.reset();
            executor.emplace(std::move(*executor_));
            executor_.reset();
        }
        detail::handOver(std::move(*executor), std::move(*handler), error);
        return true;
    }

    bool isPending() const override {
        std::lock_guard lock(mutex_);
        return handler_.has_value();
    }

private:
    using Executor = std::decay_t<decltype(asio::prefer(std::declval<asio::associated_executor_t<Handler>>(),
                                                        asio::execution::outstanding_work.tracked))>;

    mutable std::mutex mutex_;
    std::optional<Executor> executor_; // keeps the waiter's event loop from running dry until resumed
    std::optional<Handler> handler_;
};

} // namespace

asio::awaitable<void> suspend(std::function<void(std::shared_ptr<Resumption>)> park) {
    co_await checkCancellation();
    co_await asio::async_initiate<const asio::use_awaitable_t<>, void(std::exception_ptr)>(
        [&park](auto handler) {
            using Handler = decltype(handler);
            // Fetched before the handler is moved into the resumption.
            auto slot = asio::get_associated_cancellation_slot(handler);
            auto resumption = std::make_shared<HandlerResumption<Handler>>(std::move(handler));
            if (slot.is_connected()) {
                // A weak pointer, so the slot does not keep an abandoned resumption and its
                // handler alive.
                slot.assign([weak = std::weak_ptr<Resumption>(resumption)](asio::cancellation_type) {
                    if (auto waiting = weak.lock())
                        waiting->resume(std::make_exception_ptr(CancellationError{}));
                });
            }
            // Comes last because park may resume at once or let another thread do so, and the slot
            // must be set by then.
            park(std::move(resumption));
        },
        asio::use_awaitable);
}

} // namespace tolmo
