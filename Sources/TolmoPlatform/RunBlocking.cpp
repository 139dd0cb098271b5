#include "TolmoPlatform/RunBlocking.h"

#include "TolmoPlatform/Cancellation.h"
#include "TolmoPlatform/HandOver.h"

#include <boost/asio/co_spawn.hpp>
#include <chrono>
#include <future>
#include <memory>
#include <stdexcept>

namespace tolmo::detail {
namespace asio = boost::asio;

void runLoopUntilDone(asio::io_context& loop, std::function<asio::awaitable<void>()> body) {
    struct Outcome {
        bool done = false;
        std::exception_ptr failure;
    };
    // Shared, not on this stack: a body left unfinished may still end on a later run of the loop.
    auto outcome = std::make_shared<Outcome>();
    asio::co_spawn(loop, std::move(body), [outcome, &loop](std::exception_ptr error) {
        outcome->failure = translateCancellation(error);
        outcome->done = true;
        loop.stop();
    });
    loop.restart();
    loop.run();
    waitForHandOvers(); // so the caller may destroy the loop as soon as this returns
    // The loop also stops when it runs out of work, which leaves a body that waits for nothing unfinished.
    if (!outcome->done)
        throw std::logic_error("runBlocking: the coroutine waits for something that never comes");
    if (outcome->failure)
        std::rethrow_exception(outcome->failure);
}

void settleBeforeDestruction(asio::io_context& loop) noexcept {
    try {
        loop.restart();
        loop.run_for(std::chrono::milliseconds(250));
    } catch (...) {
        // A handler that fails now has no one to report to.
    }
    waitForHandOvers();
}

void waitUntilDone(const asio::any_io_executor& executor, std::function<asio::awaitable<void>()> body) {
    std::promise<void> finished;
    asio::co_spawn(executor, std::move(body), [&finished](std::exception_ptr error) {
        if (error) {
            finished.set_exception(translateCancellation(error));
        } else {
            finished.set_value();
        }
    });
    finished.get_future().get();
}

} // namespace tolmo::detail
