#pragma once

// The bridge from plain code to coroutines, for main() and tests: run one coroutine to its end and wait.
// Never called from a coroutine or an event loop's thread (it would wait for itself).
//
// A loop must outlive every thread that may still touch it. The runtime's own hand-overs from other
// threads (a promise kept, a stream fed, a blocking call done) are waited for before runBlocking returns,
// so the loop may be destroyed right after; a thread that posts to the loop by other means is joined first
// (declare its pool after the io_context).

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/io_context.hpp>
#include <functional>
#include <optional>
#include <type_traits>

namespace tolmo {
namespace detail {

void runLoopUntilDone(boost::asio::io_context& loop, std::function<boost::asio::awaitable<void>()> body);
// Lets work that other threads still hand back to `loop` (a finished transfer, a blocking call) arrive
// before the loop is destroyed, waiting at most a moment for work that never ends.
void settleBeforeDestruction(boost::asio::io_context& loop) noexcept;
void waitUntilDone(const boost::asio::any_io_executor& executor,
                   std::function<boost::asio::awaitable<void>()> body);

template <class Body, class Run> auto collectResult(Body& body, Run run) {
    using Value = typename std::invoke_result_t<Body&>::value_type;
    if constexpr (std::is_void_v<Value>) {
        run([&body]() -> boost::asio::awaitable<void> { co_await body(); });
    } else {
        std::optional<Value> result;
        run([&body, &result]() -> boost::asio::awaitable<void> { result.emplace(co_await body()); });
        return std::move(*result);
    }
}

} // namespace detail

// Runs `loop` on the calling thread until `body` (a callable returning awaitable<T>) ends, then returns its
// value or rethrows its error (CancellationError for a cancellation). Work left on the loop stays queued
// for its next run.
template <class Body> auto runBlocking(boost::asio::io_context& loop, Body body) {
    return detail::collectResult(body, [&loop](auto wrapped) { detail::runLoopUntilDone(loop, wrapped); });
}

// The same on a loop of its own, which ends with the call.
template <class Body> auto runBlocking(Body body) {
    boost::asio::io_context loop;
    struct Settle {
        boost::asio::io_context& loop;
        ~Settle() { detail::settleBeforeDestruction(loop); }
    } settle{loop};
    return runBlocking(loop, std::move(body));
}

// Runs `body` on `executor` (a pool's, whose threads run it) and blocks the calling thread until it ends.
template <class Body> auto runBlocking(const boost::asio::any_io_executor& executor, Body body) {
    return detail::collectResult(body,
                                 [&executor](auto wrapped) { detail::waitUntilDone(executor, wrapped); });
}

} // namespace tolmo
