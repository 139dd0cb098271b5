#pragma once

// A sequence of values delivered over time from producers to one reader: observations of the store,
// responses of a command, snapshots of account health. The reader awaits next(); the producers yield
// without ever waiting, and either side can end it: the producer by finishing (normally or with an error),
// the reader by going away, which the producer is told of so it stops producing.

#include "TolmoPlatform/Suspension.h"

#include <boost/asio/awaitable.hpp>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace tolmo {

// How many values wait for a slow reader, and which are given up beyond that.
struct StreamBuffering {
    enum class Policy { unbounded, keepingOldest, keepingNewest };
    Policy policy = Policy::unbounded;
    std::size_t limit = 0;

    static StreamBuffering unbounded() { return {}; }
    // At most `limit` values wait; a value yielded while they do is dropped.
    static StreamBuffering keepingOldest(std::size_t limit) { return {Policy::keepingOldest, limit}; }
    // At most `limit` values wait; the oldest waiting value makes room for a new one.
    static StreamBuffering keepingNewest(std::size_t limit) { return {Policy::keepingNewest, limit}; }
};

enum class YieldResult {
    enqueued,   // the value will reach the reader
    dropped,    // a value was given up for the buffer's limit (the new one or the oldest waiting)
    terminated, // the stream is finished or its reader is gone: nothing was kept
};

enum class StreamTermination { finished, readerGone };

namespace detail {

// The part of a stream that does not depend on its value type; all of it behind one mutex.
class StreamCore {
public:
    std::mutex mutex;
    bool finished = false;   // no more values will come (the waiting ones are still read)
    bool readerGone = false; // nobody reads any more
    std::exception_ptr error;
    std::function<void(StreamTermination)> onTermination;
    std::shared_ptr<Resumption> reader;

    // Both take the lock themselves; what they return is to be run after it is released.
    std::shared_ptr<Resumption> takeReader(std::unique_lock<std::mutex>& lock);
    void terminate(StreamTermination why, std::exception_ptr finishingError);

    // Waits until the reader has something to look at (a value or the end). `ready` is asked under the lock.
    boost::asio::awaitable<void> waitForReader(std::function<bool()> ready);
};

} // namespace detail

template <class T> class AsyncStream {
    struct State {
        detail::StreamCore core;
        StreamBuffering buffering;
        std::deque<T> buffer;
        bool errorDelivered = false;
    };

    // Finishes the stream when the last producing handle goes, so the reader never waits for a value
    // nobody can yield.
    struct ProducerLife {
        explicit ProducerLife(std::shared_ptr<State> producing) : state(std::move(producing)) {}
        ProducerLife(const ProducerLife&) = delete;
        ProducerLife& operator=(const ProducerLife&) = delete;
        std::shared_ptr<State> state;
        ~ProducerLife() { state->core.terminate(StreamTermination::finished, nullptr); }
    };

public:
    // The producing end. Copies share it; every member is safe from any thread.
    class Continuation {
    public:
        YieldResult yield(T value) const {
            auto& state = *life_->state;
            std::unique_lock lock(state.core.mutex);
            if (state.core.finished || state.core.readerGone)
                return YieldResult::terminated;
            auto result = YieldResult::enqueued;
            const auto& buffering = state.buffering;
            if (buffering.policy != StreamBuffering::Policy::unbounded &&
                state.buffer.size() >= buffering.limit) {
                result = YieldResult::dropped;
                if (buffering.policy == StreamBuffering::Policy::keepingOldest || buffering.limit == 0)
                    return result;
                state.buffer.pop_front();
            }
            state.buffer.push_back(std::move(value));
            if (auto reader = state.core.takeReader(lock))
                reader->resume();
            return result;
        }

        // Ends the stream: the reader gets the values still waiting, then the end (or `error`, once).
        // Later yields and finishes change nothing.
        void finish(std::exception_ptr error = nullptr) const {
            life_->state->core.terminate(StreamTermination::finished, error);
        }

        // True once the stream is finished or its reader is gone: a producer stops here.
        bool isTerminated() const {
            auto& core = life_->state->core;
            std::lock_guard lock(core.mutex);
            return core.finished || core.readerGone;
        }

        // Called once, on the thread that ends the stream, when it is finished or its reader goes; at once
        // when that already happened. Replaces an earlier handler.
        void onTermination(std::function<void(StreamTermination)> handler) const {
            auto& core = life_->state->core;
            std::unique_lock lock(core.mutex);
            if (core.finished || core.readerGone) {
                auto why = core.readerGone ? StreamTermination::readerGone : StreamTermination::finished;
                lock.unlock();
                handler(why);
                return;
            }
            core.onTermination = std::move(handler);
        }

    private:
        friend class AsyncStream;
        explicit Continuation(std::shared_ptr<ProducerLife> life) : life_(std::move(life)) {}
        std::shared_ptr<ProducerLife> life_;
    };

    static std::pair<AsyncStream, Continuation>
    make(StreamBuffering buffering = StreamBuffering::unbounded()) {
        auto state = std::make_shared<State>();
        state->buffering = buffering;
        return {AsyncStream(state), Continuation(std::make_shared<ProducerLife>(state))};
    }

    AsyncStream(AsyncStream&& other) noexcept : state_(std::move(other.state_)) {}
    AsyncStream& operator=(AsyncStream&& other) noexcept {
        if (this != &other) {
            leave();
            state_ = std::move(other.state_);
        }
        return *this;
    }
    ~AsyncStream() { leave(); }

    // The next value in the order yielded; nullopt at the end. A stream finished with an error throws it
    // (once; after that it is at its end). Cancelling the reader ends this wait with CancellationError and
    // leaves the stream as it was. One reader at a time.
    boost::asio::awaitable<std::optional<T>> next() {
        auto state = state_;
        co_await state->core.waitForReader([&] { return !state->buffer.empty() || state->core.finished; });
        std::unique_lock lock(state->core.mutex);
        if (!state->buffer.empty()) {
            T value = std::move(state->buffer.front());
            state->buffer.pop_front();
            co_return value;
        }
        if (state->core.error && !state->errorDelivered) {
            state->errorDelivered = true;
            std::rethrow_exception(state->core.error);
        }
        co_return std::nullopt;
    }

    // The next value when one is already waiting, without suspending; nullopt otherwise (the end and an
    // error are left for next()). For a reader that drains a busy stream without a hop per value.
    std::optional<T> tryNext() {
        std::lock_guard lock(state_->core.mutex);
        if (state_->buffer.empty())
            return std::nullopt;
        T value = std::move(state_->buffer.front());
        state_->buffer.pop_front();
        return value;
    }

private:
    explicit AsyncStream(std::shared_ptr<State> state) : state_(std::move(state)) {}

    void leave() {
        if (!state_)
            return;
        {
            std::lock_guard lock(state_->core.mutex);
            state_->buffer.clear();
        }
        state_->core.terminate(StreamTermination::readerGone, nullptr);
        state_.reset();
    }

    std::shared_ptr<State> state_;
};

} // namespace tolmo
