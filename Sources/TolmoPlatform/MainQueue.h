#pragma once

// The main thread's executor: the models that views observe live on it, and work that touches them hops
// there first. The application binds it to its event loop at start-up; tests bind it to a loop of their
// own (LoopMainQueue over an io_context they run).

#include "TolmoPlatform/Actor.h"

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/io_context.hpp>
#include <memory>

namespace tolmo {

class MainQueue {
public:
    virtual ~MainQueue() = default;

    // Handlers posted here run one at a time on the main thread, in the order posted.
    virtual boost::asio::any_io_executor executor() const = 0;
    // Whether the calling code runs on the main thread's loop.
    virtual bool isCurrent() const = 0;

    // Runs `operation` (a callable returning awaitable<T>) on the main thread, as an actor's operation
    // (see Actor::run); the caller resumes on its own executor.
    template <class Operation> auto run(Operation operation) const -> std::invoke_result_t<Operation&> {
        return Actor::runOn(executor(), std::move(operation));
    }

    // The process's main queue. bind() replaces it (nullptr unbinds); shared() throws std::logic_error
    // while none is bound.
    static void bind(std::shared_ptr<MainQueue> queue);
    static std::shared_ptr<MainQueue> shared();
};

// A main queue over an io_context that the main thread (or a test) runs.
class LoopMainQueue final : public MainQueue {
public:
    explicit LoopMainQueue(boost::asio::io_context& loop) : loop_(loop) {}

    boost::asio::any_io_executor executor() const override { return loop_.get_executor(); }
    bool isCurrent() const override { return loop_.get_executor().running_in_this_thread(); }

private:
    boost::asio::io_context& loop_;
};

} // namespace tolmo
