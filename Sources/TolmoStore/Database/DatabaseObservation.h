#pragma once

#include "TolmoStore/Database/DatabaseValue.h"

#include <exception>
#include <functional>
#include <memory>

namespace tolmo {

class Connection;
class DatabasePool;

namespace detail {

// Runs the observed query on a connection and gives back what delivers its result.
using ObservedFetch = std::function<std::function<void()>(Connection&)>;

// One observation's bookkeeping, guarded by the pool's observation mutex.
struct ObservationState {
    ObservedFetch fetch;
    std::function<void(std::exception_ptr)> onEnd;
    TableSet tables;          // what the last fetch read
    bool knowsTables = false; // until the first fetch has run, every change counts
    bool fetching = false;
    bool changedDuringFetch = false;
    bool ended = false;
};

} // namespace detail

// The handle of a running observation: cancelling it stops further values and calls nothing more. Copies
// share it.
class DatabaseObservation {
public:
    DatabaseObservation() = default;
    void cancel() const;

private:
    friend class DatabasePool;
    DatabaseObservation(std::weak_ptr<DatabasePool> pool, std::shared_ptr<detail::ObservationState> state)
        : pool_(std::move(pool)), state_(std::move(state)) {}

    std::weak_ptr<DatabasePool> pool_;
    std::shared_ptr<detail::ObservationState> state_;
};

} // namespace tolmo
