#pragma once

#include <boost/asio/awaitable.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <stdexcept>
#include <string>

namespace tolmo::testing {

// Lets every handler already queued on the caller's executor run before the caller goes on.
inline boost::asio::awaitable<void> yieldNow() {
    co_await boost::asio::post(co_await boost::asio::this_coro::executor, boost::asio::use_awaitable);
}

inline boost::asio::awaitable<void> yieldTimes(int count) {
    for (int i = 0; i < count; ++i)
        co_await yieldNow();
}

struct TestFailure : std::runtime_error {
    explicit TestFailure(const std::string& text) : std::runtime_error(text) {}
};

} // namespace tolmo::testing
