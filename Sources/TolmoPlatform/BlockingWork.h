#pragma once

// Blocking calls (a libcurl transfer, fsync, a large file read) must not hold an event loop's thread:
// offload() runs one on a pool meant for them and resumes the caller on its own executor with the result.

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <exception>
#include <functional>
#include <optional>
#include <type_traits>

namespace tolmo {
namespace detail {

// Runs `work` on `pool`; the caller resumes once it returned, with what it threw rethrown.
boost::asio::awaitable<void> offloadWork(boost::asio::any_io_executor pool, std::function<void()> work);

} // namespace detail

// Runs `work` (a plain callable) on `pool` and gives its result or rethrows its exception. A blocking call
// can't be interrupted, so a cancelled caller still waits for it to return (its captures stay valid); the
// cancellation is then reported by the caller's next wait.
template <class Work>
auto offload(boost::asio::any_io_executor pool, Work work)
    -> boost::asio::awaitable<std::invoke_result_t<Work&>> {
    using Value = std::invoke_result_t<Work&>;
    if constexpr (std::is_void_v<Value>) {
        co_await detail::offloadWork(std::move(pool), [&work] { work(); });
    } else {
        std::optional<Value> result;
        co_await detail::offloadWork(std::move(pool), [&work, &result] { result.emplace(work()); });
        co_return std::move(*result);
    }
}

} // namespace tolmo
