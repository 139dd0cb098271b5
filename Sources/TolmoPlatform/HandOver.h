#pragma once

// For the runtime's own .cpp files: completing a waiting coroutine from another thread.

#include <boost/asio/execution/outstanding_work.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/prefer.hpp>
#include <utility>

namespace tolmo::detail {

// Hand-overs under way on other threads. While one is, that thread still holds references into the
// waiter's loop (its strand, its scheduler), so a loop is destroyed only after waitForHandOvers().
void beginHandOver() noexcept;
void endHandOver() noexcept;
void waitForHandOvers() noexcept;

// Posts `handler(arguments...)` to `home`, an executor that counts the waiter as outstanding work, and
// lets that count go only when the handler has run on the waiter's loop. Letting it go on the calling
// thread instead would race with a loop that, once the waiter finished, ran dry and was destroyed.
template <class TrackedExecutor, class Handler, class... Arguments>
void handOver(TrackedExecutor home, Handler handler, Arguments... arguments) {
    beginHandOver();
    {
        auto tracked = std::move(home);
        auto untracked = boost::asio::prefer(tracked, boost::asio::execution::outstanding_work.untracked);
        boost::asio::post(untracked, [tracked = std::move(tracked), handler = std::move(handler),
                                      arguments...]() mutable {
            auto keptUntilDone = std::move(tracked);
            std::move(handler)(std::move(arguments)...);
        });
    } // every reference this thread held into the loop is gone here (the parameters are moved from)
    endHandOver();
}

} // namespace tolmo::detail
