#pragma once

#include <boost/asio/execution/outstanding_work.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/prefer.hpp>
#include <utility>

namespace tolmo {

// Resumes a waiter from any thread: posts `handler(args...)` to the waiter's loop. `tracked` is an executor
// counted as that loop's outstanding work while the waiter waits; it is released last, after every other
// copy of the executor on this thread is gone, so a loop that runs until its work is done cannot end (and
// be destroyed) while this thread still touches it.
template <class TrackedExecutor, class Handler, class... Args>
void postCompletion(TrackedExecutor tracked, Handler handler, Args... args) {
    TrackedExecutor keepRunning = std::move(tracked);
    {
        auto untracked = boost::asio::prefer(keepRunning, boost::asio::execution::outstanding_work.untracked);
        boost::asio::post(untracked, [handler = std::move(handler), ... args = std::move(args)]() mutable {
            std::move(handler)(std::move(args)...);
        });
    }
}

} // namespace tolmo
