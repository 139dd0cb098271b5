#include "TolmoIMAP/Server/IMAPConnectionPool.h"

#include "TolmoIMAP/Connection/IMAPErrors.h"
#include "TolmoPlatform/Cancellation.h"
#include "TolmoPlatform/Task.h"

#include <algorithm>
#include <boost/asio/this_coro.hpp>

namespace tolmo::imap {

namespace asio = boost::asio;

IMAPConnectionPool::IMAPConnectionPool(Opener open, std::shared_ptr<Clock> clock)
    : open_(std::move(open)), clock_(std::move(clock)) {}

asio::awaitable<void> IMAPConnectionPool::lease(Body body) {
    const std::size_t index = co_await acquire();
    Slot slot;
    {
        std::lock_guard lock(mutex_);
        slot = slots_[index];
    }
    std::exception_ptr failure;
    try {
        co_await connect(slot);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        co_await release(index, std::move(slot));
        std::rethrow_exception(failure);
    }
    try {
        co_await body(slot.connection);
    } catch (...) {
        failure = std::current_exception();
    }
    slot.lastUsed = clock_->now();
    if (failure && !slot.connection->isAlive(failure)) {
        auto broken = std::move(slot.connection);
        co_await broken->close(ConnectionCloseReason::broken);
    }
    co_await release(index, std::move(slot));
    if (failure)
        std::rethrow_exception(failure);
}

asio::awaitable<std::size_t> IMAPConnectionPool::acquire() {
    const bool cancelled = co_await isCancelled();
    auto waiter = std::make_shared<Waiter>();
    {
        std::lock_guard lock(mutex_);
        waiter->number = ++nextWaiter_;
        if (isClosed_)
            throw IMAPSessionError::closed();
        if (cancelled)
            throw CancellationError{};
        if (!free_.empty()) {
            const std::size_t index = free_.back();
            free_.pop_back();
            co_return index;
        }
        waiters_.push_back(waiter);
    }
    std::exception_ptr error;
    std::size_t handedOver = 0;
    try {
        handedOver = co_await waiter->wake.value();
    } catch (...) {
        error = std::current_exception();
    }
    if (!error)
        co_return handedOver;
    // Cancelled while waiting: give up the place in the queue, or the slot when one was handed over
    // meanwhile, so that nothing is consumed by a borrower that is gone.
    std::optional<std::size_t> handed;
    {
        std::lock_guard lock(mutex_);
        auto found = std::find(waiters_.begin(), waiters_.end(), waiter);
        if (found != waiters_.end())
            waiters_.erase(found);
        else
            handed = waiter->handed;
    }
    if (handed) {
        Slot slot;
        {
            std::lock_guard lock(mutex_);
            slot = slots_[*handed];
        }
        co_await release(*handed, std::move(slot));
    }
    std::rethrow_exception(error);
}

asio::awaitable<void> IMAPConnectionPool::connect(Slot& slot) {
    if (slot.connection) {
        if (slot.lastUsed && clock_->now() - *slot.lastUsed < checkAfter)
            co_return;
        bool answered = false;
        try {
            co_await slot.connection->noop();
            answered = true;
        } catch (...) {
        }
        if (answered)
            co_return;
        auto silent = std::move(slot.connection);
        co_await silent->close(ConnectionCloseReason::noopFailed);
        co_await checkCancellation();
    }
    slot.connection = co_await open_();
    slot.lastUsed = clock_->now();
}

asio::awaitable<void> IMAPConnectionPool::release(std::size_t index, Slot contents) {
    std::shared_ptr<Waiter> next;
    std::shared_ptr<PooledConnection> leaving;
    {
        std::lock_guard lock(mutex_);
        slots_[index] = std::move(contents);
        if (isClosed_) {
            leaving = std::move(slots_[index].connection);
            slots_[index] = Slot{};
            free_.push_back(index);
        } else if (waiters_.empty()) {
            free_.push_back(index);
        } else {
            next = waiters_.front();
            waiters_.pop_front();
            next->handed = index;
        }
    }
    if (next)
        next->wake.resolve(index);
    if (leaving)
        co_await leaving->close(ConnectionCloseReason::goodbye);
}

asio::awaitable<void> IMAPConnectionPool::close() {
    std::deque<std::shared_ptr<Waiter>> waiting;
    std::vector<std::shared_ptr<PooledConnection>> idle;
    {
        std::lock_guard lock(mutex_);
        isClosed_ = true;
        waiting.swap(waiters_);
        for (std::size_t index : free_)
            if (slots_[index].connection)
                idle.push_back(std::exchange(slots_[index], Slot{}).connection);
    }
    for (auto& waiter : waiting)
        waiter->wake.fail(std::make_exception_ptr(IMAPSessionError::closed()));
    auto executor = co_await asio::this_coro::executor;
    std::vector<Task<void>> goodbyes;
    for (auto& connection : idle)
        goodbyes.push_back(Task<void>::start(executor, [connection]() -> asio::awaitable<void> {
            co_await connection->close(ConnectionCloseReason::goodbye);
        }));
    for (auto& goodbye : goodbyes)
        co_await goodbye.value();
}

} // namespace tolmo::imap
