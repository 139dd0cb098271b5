#pragma once

// A value that arrives later, awaited by any number of coroutines: the stand-in for resuming a suspended
// caller from a callback or another thread (a question answered, a greeting received, a task finished).

#include "TolmoPlatform/Suspension.h"

#include <boost/asio/awaitable.hpp>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace tolmo {
namespace detail {

// Everything of a promise that does not depend on its value type.
class PromiseCore {
public:
    PromiseCore() = default;
    PromiseCore(const PromiseCore&) = delete;
    PromiseCore& operator=(const PromiseCore&) = delete;

    // Runs `store` and settles, under the lock, unless settled already; then resumes every waiter.
    template <class Store> bool settle(Store store, std::exception_ptr error) {
        std::vector<std::shared_ptr<Resumption>> waiting;
        {
            std::lock_guard lock(mutex_);
            if (settled_)
                return false;
            store();
            settled_ = true;
            error_ = error;
            waiting.swap(waiters_);
        }
        for (auto& waiter : waiting)
            waiter->resume();
        return true;
    }

    // Waits until settled, then rethrows its error if it has one.
    boost::asio::awaitable<void> waitSettled();
    bool isSettled() const;

private:
    mutable std::mutex mutex_;
    bool settled_ = false;
    std::exception_ptr error_;
    std::vector<std::shared_ptr<Resumption>> waiters_;
};

} // namespace detail

// Copies share one promise. The first resolve or fail wins; later ones return false and change nothing.
// Waiters keep it alive: one that is never settled keeps them waiting until they are cancelled.
template <class T> class Promise {
public:
    Promise() : state_(std::make_shared<State>()) {}

    bool resolve(T value) const {
        return state_->core.settle([&] { state_->value.emplace(std::move(value)); }, nullptr);
    }
    bool fail(std::exception_ptr error) const {
        return state_->core.settle([] {}, error);
    }
    bool isSettled() const { return state_->core.isSettled(); }

    // Every caller gets its own copy of the value, or the error. Cancelling a caller ends its wait with
    // CancellationError and leaves the promise alone.
    boost::asio::awaitable<T> value() const {
        auto state = state_;
        co_await state->core.waitSettled();
        co_return *state->value;
    }

private:
    struct State {
        detail::PromiseCore core;
        std::optional<T> value;
    };
    std::shared_ptr<State> state_;
};

template <> class Promise<void> {
public:
    Promise() : state_(std::make_shared<detail::PromiseCore>()) {}

    bool resolve() const {
        return state_->settle([] {}, nullptr);
    }
    bool fail(std::exception_ptr error) const {
        return state_->settle([] {}, error);
    }
    bool isSettled() const { return state_->isSettled(); }
    boost::asio::awaitable<void> value() const {
        auto state = state_;
        co_await state->waitSettled();
    }

private:
    std::shared_ptr<detail::PromiseCore> state_;
};

} // namespace tolmo
