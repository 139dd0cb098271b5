/*
 * Keeps the statuses and the observers' continuations behind one actor: the public methods run
 * their bodies through actor_, and those bodies use known and store. These two touch the shared
 * members with no guard of their own, so call them only from inside such a body.
 */
#include "TolmoCommon/AccountHealth.h"

#include <algorithm>

namespace tolmo {
namespace asio = boost::asio;

asio::awaitable<AccountHealthStatus> AccountHealth::status(std::int64_t accountID) {
    return actor_.run(
        [this, accountID]() -> asio::awaitable<AccountHealthStatus> { co_return known(accountID); });
}

asio::awaitable<void> AccountHealth::noteReach(const AccountReach& reach, std::int64_t accountID) {
    // Captures a copy of the reach, since the body may run after the caller's reference has ended.
    return actor_.run([this, reach, accountID]() -> asio::awaitable<void> {
        store(accountID, AccountHealthStatus{reach, known(accountID).watch});
        co_return;
    });
}

asio::awaitable<void> AccountHealth::noteWatch(const AccountWatch& watch, std::int64_t accountID) {
    return actor_.run([this, watch, accountID]() -> asio::awaitable<void> {
        store(accountID, AccountHealthStatus{known(accountID).reach, watch});
        co_return;
    });
}

asio::awaitable<AsyncStream<AccountHealth::Snapshot>> AccountHealth::snapshots() {
    return actor_.run([this]() -> asio::awaitable<AsyncStream<Snapshot>> {
        auto [stream, continuation] = AsyncStream<Snapshot>::make(StreamBuffering::unbounded());
        // Yielded before the observer is registered, so the current map is the first element its
        // reader gets.
        continuation.yield(known_);
        observers_.push_back(std::move(continuation));
        co_return std::move(stream);
    });
}

AccountHealthStatus AccountHealth::known(std::int64_t accountID) const {
    auto found = known_.find(accountID);
    return found == known_.end() ? AccountHealthStatus::notTried() : found->second;
}

void AccountHealth::store(std::int64_t accountID, AccountHealthStatus status) {
    // An unknown account counts as notTried, so reporting just that adds no entry.
    if (status == known(accountID))
        return;
    known_[accountID] = std::move(status);
    // An observer whose reader has gone is dropped; the others keep their order.
    std::erase_if(observers_, [this](const AsyncStream<Snapshot>::Continuation& observer) {
        // The predicate does the sending too: each observer gets the new map once, and the result
        // decides whether it stays.
        return observer.yield(known_) == YieldResult::terminated;
    });
}

} // namespace tolmo
