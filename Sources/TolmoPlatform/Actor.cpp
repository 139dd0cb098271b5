#include "TolmoPlatform/Actor.h"

#include "TolmoPlatform/Cancellation.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace tolmo::detail {
namespace asio = boost::asio;

asio::awaitable<void> runOnExecutor(asio::any_io_executor executor,
                                    std::function<asio::awaitable<void>()> operation) {
    auto home = co_await asio::this_coro::executor;
    std::exception_ptr failure;
    try {
        co_await asio::co_spawn(
            executor,
            [&operation]() -> asio::awaitable<void> {
                co_await asio::this_coro::throw_if_cancelled(false);
                co_await operation();
            },
            asio::use_awaitable);
    } catch (...) {
        failure = translateCancellation(std::current_exception());
    }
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
