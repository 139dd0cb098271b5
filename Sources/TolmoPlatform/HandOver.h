#pragma once

// Completing a waiting coroutine from another thread.

#include <boost/asio/execution/outstanding_work.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/prefer.hpp>
#include <utility>

namespace tolmo::detail {

// Posts `handler(arguments...)` to the waiter's loop. `home` is an executor that counts the waiter as the
// loop's outstanding work; it is let go last, once every other copy of the executor on this thread is
// gone, so a loop that runs until its work is done cannot end and be destroyed while this thread still
// touches it. (A loop stopped before its work is done must still outlive the threads that post to it.)
template <class TrackedExecutor, class Handler, class... Arguments>
void handOver(TrackedExecutor home, Handler handler, Arguments... arguments) {
    TrackedExecutor keptUntilPosted = std::move(home);
    {
        auto untracked = boost::asio::prefer(keptUntilPosted, boost::asio::execution::outstanding_work.untracked);
        boost::asio::post(untracked, [handler = std::move(handler), arguments...]() mutable {
            std::move(handler)(std::move(arguments)...);
        });
    }
}

} // namespace tolmo::detail
