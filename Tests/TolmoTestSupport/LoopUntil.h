#pragma once

#include <boost/asio/io_context.hpp>
#include <chrono>
#include <functional>

namespace tolmo::testing {

// Runs the loop in short slices until the condition holds or 20 seconds have passed; gives the condition.
// For models whose work never ends by itself (observations, periodic syncs), so runBlocking cannot wait.
inline bool runLoopUntil(boost::asio::io_context& loop, const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition() && std::chrono::steady_clock::now() < deadline) {
        loop.restart();
        loop.run_for(std::chrono::milliseconds(5));
    }
    return condition();
}

// Lets work still waiting on a fake end before the loop goes.
inline void runLoopFor(boost::asio::io_context& loop, std::chrono::milliseconds time) {
    loop.restart();
    loop.run_for(time);
}

} // namespace tolmo::testing
