#pragma once

#include "TolmoMail/Engine/BodyBackfill.h"
#include "TolmoPlatform/Cancellation.h"
#include "TolmoPlatform/Clock.h"

#include <boost/asio/post.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <chrono>

namespace tolmo::testing {

// A backfill's clock without its pauses: every pause between messages is over at once, and the pause when
// nothing is left ends the backfill, as a cancellation would. A backfill run on it returns once it has
// fetched every message it can.
class UnpausedClock final : public Clock {
public:
    TimePoint now() const override { return std::chrono::steady_clock::now(); }
    boost::asio::awaitable<void> sleep(Duration duration) override {
        if (duration >= BodyBackfill::whenIdle)
            throw CancellationError();
        const auto executor = co_await boost::asio::this_coro::executor;
        co_await boost::asio::post(executor, boost::asio::use_awaitable);
    }
};

} // namespace tolmo::testing
