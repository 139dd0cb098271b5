#pragma once

// Fetches, one at a time and newest first, the whole bytes of the account's messages within the cache
// window that the store holds only as header blocks. A message that cannot be fetched is set aside for a
// while; an outage of the whole account (lost connection, refused sign-in, no token) sets nothing aside and
// only pauses, so the backfill carries on where it was once the server is back.

#include "TolmoMail/Engine/CacheDepth.h"
#include "TolmoMail/Engine/MailSyncEngine.h"
#include "TolmoPlatform/Clock.h"
#include "TolmoStore/MailStore.h"

#include <boost/asio/awaitable.hpp>
#include <chrono>
#include <cstdint>
#include <exception>
#include <map>
#include <memory>

namespace tolmo {

class BodyBackfill {
public:
    // After a turn with nothing to fetch, a failed store read or an outage.
    static constexpr Clock::Duration whenIdle = std::chrono::seconds(30);
    // From the start of a turn that fetched or set aside a message to the start of the next: at most 2.5
    // fetches a second.
    static constexpr Clock::Duration betweenMessages = std::chrono::milliseconds(400);
    // How long a message that failed waits before it is tried again.
    static constexpr Clock::Duration setAsideFor = std::chrono::hours(1);
    static constexpr int perTurn = 32;

    BodyBackfill(MailStore store, std::shared_ptr<MailSyncEngine> engine, CacheDepth depth, Clock& clock)
        : store_(store), engine_(std::move(engine)), depth_(std::move(depth)), clock_(&clock) {}

    // Until the task is cancelled, at once for an account without an id; never fails.
    boost::asio::awaitable<void> run(AccountRecord account) const;

    // Errors that say the account's server cannot be reached or signed in to, rather than that one message
    // cannot be fetched.
    static bool isOutage(const std::exception_ptr& error);

private:
    enum class Outcome { fetched, failed, paused };
    using SetAside = std::map<std::int64_t, Clock::TimePoint>; // message id, when set aside

    // One turn: the pause that follows it.
    boost::asio::awaitable<Clock::Duration> turn(const AccountRecord& account, std::int64_t accountID,
                                                 SetAside& setAside) const;
    boost::asio::awaitable<Outcome> fetch(const MessageEntry& entry, const AccountRecord& account) const;

    MailStore store_;
    std::shared_ptr<MailSyncEngine> engine_;
    CacheDepth depth_;
    Clock* clock_;
};

} // namespace tolmo
