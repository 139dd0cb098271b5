#pragma once

// Waiting on a loop that may never run dry (a hung write, a sleeper, a pool's connections reading between
// leases): it is run a step at a time until what is awaited has come.

#include "TolmoMail/Engine/Actions/ActionError.h"
#include "TolmoPlatform/Task.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_future.hpp>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

namespace tolmo {
inline void PrintTo(const ActionError& error, std::ostream* out) {
    *out << error.userMessage();
}
} // namespace tolmo

namespace tolmo::testing {

inline void runUntil(boost::asio::io_context& context, const std::function<bool()>& done) {
    // Generous: a loaded machine slows a real server down by far more than the steps take.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!done()) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the awaited step never came";
        context.restart();
        context.run_one_for(std::chrono::milliseconds(5));
    }
}

// Runs the loop until `operation` ends, whatever else still waits there.
template <class T> T settle(boost::asio::io_context& context, boost::asio::awaitable<T> operation) {
    auto result = boost::asio::co_spawn(context, std::move(operation), boost::asio::use_future);
    runUntil(context,
             [&result] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    return result.get();
}

// The ActionError the task failed with; none when it succeeded.
template <class T> std::optional<ActionError> failure(boost::asio::io_context& context, Task<T> task) {
    try {
        settle(context, task.value());
    } catch (const ActionError& error) {
        return error;
    }
    return std::nullopt;
}

} // namespace tolmo::testing
