#pragma once

// Lends an account's connections, two at most: a third borrower waits its turn in arrival order. A lease
// runs one body with one connection and gives the connection back, kept or dropped as the connection
// judges the body's failure. A connection idle for 45 seconds or more answers NOOP before it is lent again,
// measured on the monotonic clock, so a wall-clock jump cannot skip the probe. Connections are never
// closed for idleness, and nothing is retried here.

#include "TolmoIMAP/Server/PooledConnection.h"
#include "TolmoPlatform/Clock.h"
#include "TolmoPlatform/Promise.h"

#include <array>
#include <boost/asio/awaitable.hpp>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace tolmo::imap {

class IMAPConnectionPool {
public:
    using Opener = std::function<boost::asio::awaitable<std::shared_ptr<PooledConnection>>()>;
    using Body = std::function<boost::asio::awaitable<void>(std::shared_ptr<PooledConnection>)>;

    static constexpr Clock::Duration checkAfter = std::chrono::seconds(45);

    IMAPConnectionPool(Opener open, std::shared_ptr<Clock> clock);

    // The body's failure, or the first of acquiring a slot (IMAPSessionError::closed, a cancellation) or
    // of opening a connection, reaches the caller unchanged.
    boost::asio::awaitable<void> lease(Body body);
    // Waiters fail with IMAPSessionError::closed, idle connections take their leave; a running lease
    // finishes and its connection is closed when it gives it back. Never fails.
    boost::asio::awaitable<void> close();

    // Slots held by leases now, and free slots holding a connection: what a stuck pool shows.
    struct Occupancy {
        std::size_t lent = 0;
        std::size_t idle = 0;
        friend bool operator==(const Occupancy&, const Occupancy&) = default;
    };
    Occupancy occupancy() const;

private:
    struct Slot {
        std::shared_ptr<PooledConnection> connection;
        std::optional<Clock::TimePoint> lastUsed; // when its last lease ended, or its connection opened
    };
    struct Waiter {
        std::int64_t number = 0;
        Promise<std::size_t> wake;
        std::optional<std::size_t> handed; // the slot release gave it, under the mutex
    };

    boost::asio::awaitable<std::size_t> acquire();
    // The lease after acquire: never throws, so that nothing skips the hand-back; gives the failure.
    boost::asio::awaitable<std::exception_ptr> lend(std::size_t index, Body body);
    boost::asio::awaitable<void> connect(Slot& slot);
    // Gives the slot to the first waiter or back to the free list; the connection to let go when the pool
    // closed meanwhile. Never suspends, so a cancelled borrower cannot be stopped half-way through it.
    std::shared_ptr<PooledConnection> handBack(std::size_t index, Slot contents);
    // The caller must not throw on a cancelled co_await (see lease).
    static boost::asio::awaitable<void> sayGoodbye(std::shared_ptr<PooledConnection> connection,
                                                   ConnectionCloseReason reason);

    Opener open_;
    std::shared_ptr<Clock> clock_;

    mutable std::mutex mutex_;
    std::array<Slot, 2> slots_;
    std::vector<std::size_t> free_{0, 1}; // a stack: the last index is lent first
    std::deque<std::shared_ptr<Waiter>> waiters_;
    std::int64_t nextWaiter_ = 0;
    bool isClosed_ = false;
};

} // namespace tolmo::imap
