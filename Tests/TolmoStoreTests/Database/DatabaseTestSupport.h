#pragma once

#include "TolmoTestSupport/RunAwaitable.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_future.hpp>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <vector>

namespace tolmo::testing {

// Collects what an observation delivers, from whatever thread, for a test to wait on.
template <typename T> class Observed {
public:
    void add(T value) {
        std::lock_guard lock(mutex_);
        values_.push_back(std::move(value));
        changed_.notify_all();
    }
    void end(std::exception_ptr error) {
        std::lock_guard lock(mutex_);
        ended_ = true;
        error_ = error;
        changed_.notify_all();
    }

    // Waits until `count` values have come (or the observation ended); false on time-out.
    bool waitForCount(std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [&] { return values_.size() >= count || ended_; }) &&
               values_.size() >= count;
    }
    // Waits until the values so far satisfy `done`; false on time-out or when the observation ended first.
    bool waitUntil(std::function<bool(const std::vector<T>&)> done,
                   std::chrono::milliseconds limit = std::chrono::seconds(5)) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [&] { return done(values_) || ended_; }) && done(values_);
    }
    bool waitForEnd(std::chrono::milliseconds limit = std::chrono::seconds(5)) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [&] { return ended_; });
    }
    std::vector<T> values() const {
        std::lock_guard lock(mutex_);
        return values_;
    }
    std::size_t count() const {
        std::lock_guard lock(mutex_);
        return values_.size();
    }
    std::exception_ptr error() const {
        std::lock_guard lock(mutex_);
        return error_;
    }

    std::function<void(T)> sink() {
        return [this](T value) { add(std::move(value)); };
    }
    std::function<void(std::exception_ptr)> ending() {
        return [this](std::exception_ptr error) { end(error); };
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<T> values_;
    bool ended_ = false;
    std::exception_ptr error_;
};

} // namespace tolmo::testing

#include "TolmoPlatform/AsyncStream.h"

#include <optional>
#include <stdexcept>

namespace tolmo::testing {

// The stream's next value, or a failure when none comes within `limit`.
template <typename T>
std::optional<T> nextValue(AsyncStream<T>& stream,
                           std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    boost::asio::io_context context;
    auto future = boost::asio::co_spawn(context, stream.next(), boost::asio::use_future);
    context.run_for(limit);
    if (future.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        throw std::runtime_error("no value from the stream in time");
    return future.get();
}

// Reads values until one satisfies `done`; gives it.
template <typename T, typename Done> T nextValueWhere(AsyncStream<T>& stream, Done done) {
    for (;;) {
        auto value = nextValue(stream);
        if (!value)
            throw std::runtime_error("the stream ended");
        if (done(*value))
            return *value;
    }
}

} // namespace tolmo::testing
