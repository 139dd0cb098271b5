/*
 * Lends two connection slots to borrowers and takes them back. A lease acquires a slot index, from
 * the free stack or by queueing as a waiter, then works on a copy of that slot: it connects it,
 * runs the body and hands the copy back, which passes the index to the first waiter or the free
 * stack. An index out on loan is in neither, so its borrower is the only one to touch that slot.
 * The mutex guards slots, free stack, queue and closed flag, and is not held across a suspension.
 */
#include "TolmoIMAP/Server/IMAPConnectionPool.h"

#include "TolmoIMAP/Connection/IMAPErrors.h"
#include "TolmoPlatform/Cancellation.h"
#include "TolmoPlatform/Task.h"

#include <algorithm>
#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/cancellation_signal.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace tolmo::imap {

namespace asio = boost::asio;

IMAPConnectionPool::IMAPConnectionPool(Opener open, std::shared_ptr<Clock> clock)
    : open_(std::move(open)), clock_(std::move(clock)) {}

asio::awaitable<void> IMAPConnectionPool::lease(Body body) {
    // Taken while the borrower's own cancellation setting still holds, so waiting in the queue can
    // be cut short; when this throws, no slot is held and there is nothing to give back.
    const std::size_t index = co_await acquire();
    // From here the slot goes back on every path out, the borrower's cancellation included: Asio throws at
    // any co_await of a cancelled coroutine unless told otherwise, which would skip the hand-back and shrink
    // the pool for good. The borrower's own setting is back before it sees the outcome.
    const bool throwing = co_await asio::this_coro::throw_if_cancelled();
    co_await asio::this_coro::throw_if_cancelled(false);
    std::exception_ptr failure = co_await lend(index, std::move(body));
    co_await asio::this_coro::throw_if_cancelled(throwing);
    if (failure)
        std::rethrow_exception(failure);
}

// Failures travel as a value, because a handler cannot co_await and the goodbye and hand-back must
// follow on every path. A failed connect skips the body but still returns the slot, then without a
// connection, so the next borrower opens a fresh one.
asio::awaitable<std::exception_ptr> IMAPConnectionPool::lend(std::size_t index, Body body) {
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
    if (!failure) {
        try {
            co_await body(slot.connection);
        } catch (...) {
            failure = std::current_exception();
        }
        // Idle time counts from the end of the body, not its start. A broken connection is closed
        // before the slot goes back, so its replacement is not opened beside it and the pool stays
        // at two.
        slot.lastUsed = clock_->now();
        // A command cut half-way leaves the conversation unknown: its connection is judged not alive.
        if (failure && !slot.connection->isAlive(failure))
            co_await sayGoodbye(std::exchange(slot.connection, nullptr), ConnectionCloseReason::broken);
    }
    // Yields a connection only when the pool was closed during the lease; otherwise the slot keeps
    // it for the next borrower.
    if (auto leaving = handBack(index, std::move(slot)))
        co_await sayGoodbye(std::move(leaving), ConnectionCloseReason::goodbye);
    co_return failure;
}

asio::awaitable<void> IMAPConnectionPool::sayGoodbye(std::shared_ptr<PooledConnection> connection,
                                                     ConnectionCloseReason reason) {
    // On a task of its own that no cancellation reaches: a goodbye cut short would leave the socket open.
    auto executor = co_await asio::this_coro::executor;
    auto closing = asio::co_spawn(
        executor,
        [connection = std::move(connection), reason]() -> asio::awaitable<void> {
            co_await connection->close(reason);
        },
        asio::bind_cancellation_slot(asio::cancellation_slot(), asio::use_awaitable));
    co_await std::move(closing);
}

asio::awaitable<std::size_t> IMAPConnectionPool::acquire() {
    // Asked before the lock, since the mutex must not be held over a co_await. The closed check
    // below comes first, so a cancelled borrower of a closed pool sees closed.
    const bool cancelled = co_await isCancelled();
    auto waiter = std::make_shared<Waiter>();
    {
        std::lock_guard lock(mutex_);
        waiter->number = ++nextWaiter_;
        if (isClosed_)
            throw IMAPSessionError::closed();
        if (cancelled)
            throw CancellationError{};
        // With 0 and 1 free, slot 1 goes out and comes back on top, so leases that follow one
        // another reuse one connection and slot 0 is never opened.
        if (!free_.empty()) {
            const std::size_t index = free_.back();
            free_.pop_back();
            co_return index;
        }
        // Queued under the same lock that found no free slot; otherwise a hand-back in between
        // would find no waiter, and this one would sleep beside a free slot.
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
        // Three cases: still queued, so just leave; gone with an index, so the slot must be passed
        // on; gone without one, because close() took the queue. The index is read from the waiter,
        // as handBack sets it under the mutex before it resolves the promise.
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
        if (auto leaving = handBack(*handed, std::move(slot))) {
            const bool throwing = co_await asio::this_coro::throw_if_cancelled();
            co_await asio::this_coro::throw_if_cancelled(false);
            co_await sayGoodbye(std::move(leaving), ConnectionCloseReason::goodbye);
            co_await asio::this_coro::throw_if_cancelled(throwing);
        }
    }
    std::rethrow_exception(error);
}

// Works on the borrower's copy and leaves the slot either connected or empty. At 44 seconds idle
// the connection is used as it is; at exactly 45 it must answer NOOP first. A failed probe is not
// reported to the borrower, who gets a new connection instead.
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
        co_await sayGoodbye(std::exchange(slot.connection, nullptr), ConnectionCloseReason::noopFailed);
        // Under a lease, co_await no longer throws on cancellation, so a NOOP cut short by it
        // looks like a dead link. Without this check a borrower that is gone would still open a
        // connection.
        co_await checkCancellation();
    }
    slot.connection = co_await open_();
    slot.lastUsed = clock_->now();
}

// The contents are stored before the index is passed on, so the next holder reads the current
// connection. A handed index skips the free stack, so a newcomer cannot overtake the queue.
std::shared_ptr<PooledConnection> IMAPConnectionPool::handBack(std::size_t index, Slot contents) {
    std::shared_ptr<Waiter> next;
    std::shared_ptr<PooledConnection> leaving;
    {
        std::lock_guard lock(mutex_);
        slots_[index] = std::move(contents);
        // No waiters can be left here: close() emptied the queue under this mutex and acquire()
        // refuses new ones.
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
    // Resolved after the lock is released, so a waiter that resumes at once can take the mutex
    // itself.
    if (next)
        next->wake.resolve(index);
    return leaving;
}

IMAPConnectionPool::Occupancy IMAPConnectionPool::occupancy() const {
    std::lock_guard lock(mutex_);
    // A slot handed to a waiter that has not resumed yet counts as lent. One running lease beside
    // a free connected slot gives 1 and 1; a new pool gives 0 and 0.
    Occupancy counted{slots_.size() - free_.size(), 0};
    for (std::size_t index : free_)
        if (slots_[index].connection)
            ++counted.idle;
    return counted;
}

asio::awaitable<void> IMAPConnectionPool::close() {
    std::deque<std::shared_ptr<Waiter>> waiting;
    std::vector<std::shared_ptr<PooledConnection>> idle;
    {
        std::lock_guard lock(mutex_);
        isClosed_ = true;
        waiting.swap(waiters_);
        // Lent slots are not in the free list and stay untouched; handBack sees the flag and lets
        // their connections go. A second close() finds nothing left to take.
        for (std::size_t index : free_)
            if (slots_[index].connection)
                idle.push_back(std::exchange(slots_[index], Slot{}).connection);
    }
    for (auto& waiter : waiting)
        waiter->wake.fail(std::make_exception_ptr(IMAPSessionError::closed()));
    auto executor = co_await asio::this_coro::executor;
    // The goodbyes all start before the first is awaited, so two slow ones overlap instead of
    // adding up.
    std::vector<Task<void>> goodbyes;
    for (auto& connection : idle)
        goodbyes.push_back(Task<void>::start(executor, [connection]() -> asio::awaitable<void> {
            co_await connection->close(ConnectionCloseReason::goodbye);
        }));
    for (auto& goodbye : goodbyes)
        co_await goodbye.value();
}

} // namespace tolmo::imap
