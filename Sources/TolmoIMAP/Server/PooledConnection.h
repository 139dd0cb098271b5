#pragma once

#include <boost/asio/awaitable.hpp>
#include <exception>

namespace tolmo::imap {

// Why a connection is let go; each reason has its own log line.
enum class ConnectionCloseReason {
    noopFailed, // taken from the pool, it did not answer NOOP and is replaced
    broken,     // the work done on it failed in a way that leaves it unusable
    goodbye,    // orderly close
};

// What the connection pool needs of a connection it holds. Shared between tasks.
class PooledConnection {
public:
    virtual ~PooledConnection() = default;

    // Proves that the connection still answers.
    virtual boost::asio::awaitable<void> noop() = 0;
    // Whether the connection may be lent again after its borrower failed with `error`.
    virtual bool isAlive(const std::exception_ptr& error) const = 0;
    // Never fails.
    virtual boost::asio::awaitable<void> close(ConnectionCloseReason reason) = 0;
};

} // namespace tolmo::imap
