#pragma once

// The test's own event loop, run on the test thread only when the test says: it stands for the main
// thread (or the pool) while time moves only on a ManualClock, so every step of asynchronous code is
// seen in order and nothing waits on the real clock.

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <exception>
#include <optional>
#include <utility>

namespace tolmo::testing {

struct Loop {
    boost::asio::io_context context;

    boost::asio::any_io_executor executor() { return context.get_executor(); }

    // Runs everything that is ready, including what becomes ready meanwhile.
    void settle() {
        context.restart();
        context.poll();
    }

    // Starts `body` (a callable returning awaitable<void>) on the loop; it runs at the next settle().
    template <class Body> void spawn(Body body) {
        boost::asio::co_spawn(context, std::move(body), boost::asio::detached);
    }
};

// What an awaited operation gave, once it ended: its value or its error.
template <class T> struct Outcome {
    std::optional<T> value;
    std::exception_ptr error;
    bool ended = false;
};

} // namespace tolmo::testing
