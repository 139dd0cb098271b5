#pragma once

// How a plain model tells its observers (views, later) that what they show has changed. Observers are
// called synchronously, in subscription order, on the thread that changed the model; a subscription ends
// when its handle goes.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace tolmo {

class ChangeSignal {
    using Observers = std::map<std::uint64_t, std::function<void()>>;
    struct State {
        Observers observers;
        std::uint64_t nextID = 0;
    };

public:
    class Subscription {
    public:
        Subscription() = default;
        Subscription(Subscription&&) noexcept = default;
        Subscription& operator=(Subscription&& other) noexcept {
            if (this != &other) {
                cancel();
                state_ = std::move(other.state_);
                id_ = other.id_;
            }
            return *this;
        }
        ~Subscription() { cancel(); }

        void cancel() {
            if (auto state = state_.lock())
                state->observers.erase(id_);
            state_.reset();
        }

    private:
        friend class ChangeSignal;
        Subscription(std::weak_ptr<State> state, std::uint64_t id) : state_(std::move(state)), id_(id) {}
        std::weak_ptr<State> state_;
        std::uint64_t id_ = 0;
    };

    [[nodiscard]] Subscription subscribe(std::function<void()> observer) {
        auto id = state_->nextID++;
        state_->observers.emplace(id, std::move(observer));
        return Subscription(state_, id);
    }

    // An observer may subscribe or cancel during the call; one cancelled before its turn is not called.
    void notify() const {
        auto state = state_;
        for (auto id = std::uint64_t{0}; id < state->nextID;) {
            auto next = state->observers.lower_bound(id);
            if (next == state->observers.end())
                break;
            id = next->first + 1;
            auto observer = next->second;
            observer();
        }
    }

    // Stores the value and notifies, unless the field already holds an equal one.
    template <class T> void assign(T& field, T value) const {
        if (field == value)
            return;
        field = std::move(value);
        notify();
    }

private:
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

} // namespace tolmo
