#include "TolmoPlatform/Actor.h"

#include "TolmoPlatform/Cancellation.h"

#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/cancellation_signal.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <memory>
#include <mutex>

namespace tolmo::detail {
namespace asio = boost::asio;

namespace {

// The caller's cancellation, carried to the operation on its executor. Asio's own forwarding posts a pointer
// into the caller's slot, which the caller frees when the operation ends on another thread; this state is
// shared instead, and a cancellation that arrives after the end is dropped.
struct ForwardedCancellation {
    std::mutex mutex;
    bool finished = false;
    asio::cancellation_signal signal;
};

} // namespace

asio::awaitable<void> runOnExecutor(asio::any_io_executor executor,
                                    std::function<asio::awaitable<void>()> operation) {
    auto home = co_await asio::this_coro::executor;
    auto forwarded = std::make_shared<ForwardedCancellation>();
    asio::cancellation_slot callerSlot = (co_await asio::this_coro::cancellation_state).slot();
    if (callerSlot.is_connected()) {
        callerSlot.assign([forwarded, executor](asio::cancellation_type type) {
            asio::post(executor, [forwarded, type] {
                std::lock_guard lock(forwarded->mutex);
                if (!forwarded->finished)
                    forwarded->signal.emit(type);
            });
        });
    }
    std::exception_ptr failure;
    try {
        auto body = [&operation]() -> asio::awaitable<void> {
            co_await asio::this_coro::throw_if_cancelled(false);
            co_await operation();
        };
        co_await asio::co_spawn(executor, std::move(body),
                                asio::bind_cancellation_slot(forwarded->signal.slot(), asio::use_awaitable));
    } catch (...) {
        failure = translateCancellation(std::current_exception());
    }
    {
        std::lock_guard lock(forwarded->mutex);
        forwarded->finished = true;
    }
    if (callerSlot.is_connected())
        callerSlot.clear();
    // co_spawn resumes the caller inline when it can, still inside the operation's executor: going back
    // through the caller's own executor keeps the caller's code from holding the actor.
    try {
        co_await asio::post(home, asio::use_awaitable);
    } catch (...) {
        if (!failure)
            failure = translateCancellation(std::current_exception());
    }
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace tolmo::detail
