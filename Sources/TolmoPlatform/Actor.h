#pragma once

// State that several tasks touch belongs to an actor: its operations run one at a time on its own strand.
// An operation gives way at each co_await, so another may run while it waits (state can change across a
// co_await, as with any actor), but two operations' code never runs at the same moment.

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/strand.hpp>
#include <functional>
#include <optional>
#include <type_traits>

namespace tolmo {
namespace detail {

// Runs `operation` on `executor` and resumes the caller on its own executor when it ends; an aborted Asio
// operation inside ends it with CancellationError. Cancelling the caller cancels the operation.
boost::asio::awaitable<void> runOnExecutor(boost::asio::any_io_executor executor,
                                           std::function<boost::asio::awaitable<void>()> operation);

} // namespace detail

// Two faults of g++ 12.2 in coroutines, both seen with this runtime:
// - A temporary aggregate inside a co_await expression is destroyed twice. A lambda is one, and so is a
//   braced record (`Account{...}`), so one whose members or captures have destructors (a shared_ptr, a
//   string) must be named before it is awaited:
//       auto operation = [self = shared_from_this()]() -> awaitable<void> { ... };
//       co_await actor_.run(std::move(operation));
//   Captures by reference or of `this` have no destructor and are safe inline; so are temporaries of
//   classes with constructors (std::string, std::function).
// - A co_await directly in the condition of if, while, for or switch crashes at run time. Await into a
//   variable first, or use the declaration form (`if (auto value = co_await ...)`,
//   `while (auto value = co_await stream.next())`), which is compiled correctly.
class Actor {
public:
    explicit Actor(const boost::asio::any_io_executor& executor)
        : strand_(boost::asio::make_strand(executor)) {}

    // Runs one operation of the actor: `operation` is a callable returning awaitable<T>, called on the strand
    // and kept alive until its coroutine ends. Usage, in a class that owns an Actor:
    //     awaitable<int> Counter::increment() { return actor_.run([this]() -> awaitable<int> { ... }); }
    template <class Operation> auto run(Operation operation) const -> std::invoke_result_t<Operation&> {
        return runOn(strand_, std::move(operation));
    }

    // The same on any serial executor (the main queue's, for one).
    template <class Operation>
    static auto runOn(boost::asio::any_io_executor executor, Operation operation)
        -> std::invoke_result_t<Operation&> {
        using Value = typename std::invoke_result_t<Operation&>::value_type;
        if constexpr (std::is_void_v<Value>) {
            co_await detail::runOnExecutor(
                std::move(executor),
                [&operation]() -> boost::asio::awaitable<void> { co_await operation(); });
        } else {
            std::optional<Value> result;
            co_await detail::runOnExecutor(std::move(executor),
                                           [&operation, &result]() -> boost::asio::awaitable<void> {
                                               result.emplace(co_await operation());
                                           });
            co_return std::move(*result);
        }
    }

    // The actor's executor, for work of its own that must not overlap its operations (a Task started on
    // it, a timer, a socket).
    const boost::asio::strand<boost::asio::any_io_executor>& executor() const { return strand_; }

    // Whether the calling code runs on this actor's strand: for assertions in code that must.
    bool isCurrent() const { return strand_.running_in_this_thread(); }

private:
    boost::asio::strand<boost::asio::any_io_executor> strand_;
};

} // namespace tolmo
