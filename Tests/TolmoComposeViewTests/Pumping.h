#pragma once

// The composer's models run on an Asio loop bound as the main queue, the editor on Qt's event loop; both
// run on the test's thread, so a test turns them in turn until what it waits for has come.

#include <QCoreApplication>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <chrono>
#include <exception>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <stdexcept>

namespace tolmo::testing {

inline bool pump(boost::asio::io_context& loop, const std::function<bool()>& done,
                 std::chrono::milliseconds patience = std::chrono::seconds(20)) {
    const auto giveUp = std::chrono::steady_clock::now() + patience;
    while (!done()) {
        if (std::chrono::steady_clock::now() > giveUp)
            return false;
        loop.restart();
        loop.poll();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Turns both loops for a while, for what must not happen.
inline void pumpFor(boost::asio::io_context& loop, std::chrono::milliseconds time) {
    pump(
        loop, [] { return false; }, time);
}

// The operation's value, or its error rethrown.
template <class T> T awaited(boost::asio::io_context& loop, boost::asio::awaitable<T> operation) {
    std::optional<T> value;
    std::exception_ptr error;
    bool ended = false;
    boost::asio::co_spawn(loop, std::move(operation), [&](std::exception_ptr thrown, T result) {
        ended = true;
        error = thrown;
        if (!thrown)
            value = std::move(result);
    });
    if (!pump(loop, [&] { return ended; }))
        throw std::runtime_error("the operation never ended");
    if (error)
        std::rethrow_exception(error);
    return std::move(*value);
}

} // namespace tolmo::testing
