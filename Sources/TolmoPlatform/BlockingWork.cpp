/*
 * Turns a blocking callable into something a coroutine can await: the work runs on the pool, and
 * the coroutine's handler travels with it and is handed over with the outcome.
 */
#include "TolmoPlatform/BlockingWork.h"

#include "TolmoPlatform/HandOver.h"

#include <boost/asio/associated_executor.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/execution/outstanding_work.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/prefer.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace tolmo::detail {
namespace asio = boost::asio;

asio::awaitable<void> offloadWork(asio::any_io_executor pool, std::function<void()> work) {
    // No cancellation slot is connected here: the caller waits for the work however it is asked to stop.
    co_await asio::async_initiate<const asio::use_awaitable_t<>, void(std::exception_ptr)>(
        [&pool, &work](auto handler) {
            // Tracked work keeps the caller's context from running out of work, and its run loop
            // from returning, while the job is still on the pool.
            auto home = asio::prefer(asio::get_associated_executor(handler),
                                     asio::execution::outstanding_work.tracked);
            asio::post(pool, [work = std::move(work), handler = std::move(handler), home]() mutable {
                std::exception_ptr failure;
                try {
                    work();
                } catch (...) {
                    // Caught here because an exception leaving the posted function would surface
                    // on the pool's thread instead of reaching the caller.
                    failure = std::current_exception();
                }
                handOver(std::move(home), std::move(handler), failure);
            });
        },
        asio::use_awaitable);
}

} // namespace tolmo::detail
