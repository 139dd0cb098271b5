#pragma once

// For the runtime's own .cpp files: completing a waiting coroutine from another thread.

#include <boost/asio/execution/outstanding_work.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/prefer.hpp>
#include <utility>

namespace tolmo::detail {

// Posts `handler(arguments...)` to `home`, an executor that counts the waiter as outstanding work, and
// lets that count go only when the handler has run on the waiter's loop. Letting it go on the calling
// thread instead would race with a loop that, once the waiter finished, ran dry and was destroyed.
template <class TrackedExecutor, class Handler, class... Arguments>
void handOver(TrackedExecutor home, Handler handler, Arguments... arguments) {
    auto untracked = boost::asio::prefer(home, boost::asio::execution::outstanding_work.untracked);
    boost::asio::post(untracked,
                      [home = std::move(home), handler = std::move(handler), arguments...]() mutable {
                          auto keptUntilDone = std::move(home);
                          std::move(handler)(std::move(arguments)...);
                      });
}

} // namespace tolmo::detail
