#pragma once

#include <boost/asio/awaitable.hpp>

#include <chrono>
#include <functional>

namespace tolmo {

// How long connecting, one reply, or one piece of a write may take before the server counts as silent.
inline constexpr std::chrono::seconds smtpTimeBound{120};

// An awaitable sleep that ends early, with an error, when its caller is cancelled; tests hand in a manual one.
using SMTPSleep = std::function<boost::asio::awaitable<void>(std::chrono::steady_clock::duration)>;

} // namespace tolmo
