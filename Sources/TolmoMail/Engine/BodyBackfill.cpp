/*
 * Fills in missing message bytes for one account in an endless loop of turns, each fetching at
 * most one message. A turn asks the store for candidates, skips those that failed lately, fetches
 * the first one left and returns the pause to sleep before the next. The outcome of the fetch
 * steers this: a failure is remembered in a map passed from turn to turn, while an outage only
 * lengthens the pause. Cancellation is the one thing that ends the loop once it has begun.
 */
#include "TolmoMail/Engine/BodyBackfill.h"

#include "TolmoCommon/Log.h"
#include "TolmoGoogle/GoogleErrors.h"
#include "TolmoIMAP/Connection/IMAPErrors.h"
#include "TolmoPlatform/Cancellation.h"
#include "TolmoPlatform/HTTPTransportError.h"

#include <algorithm>

namespace tolmo {

namespace asio = boost::asio;

namespace {

const Log log{"BodyBackfill"};

// None stays none, which leaves the store's query without an earliest arrival.
std::optional<double> secondsSince1970(std::optional<CacheDepth::Date> date) {
    if (!date)
        return std::nullopt;
    return std::chrono::duration<double>(date->time_since_epoch()).count();
}

} // namespace

// The kinds are sorted by whether another message could fare better: a refused sign-in would stop
// them all, a failed command may concern this message alone. An unknown exception counts as no
// outage, so its message is set aside.
bool BodyBackfill::isOutage(const std::exception_ptr& error) {
    if (imap::isConnectionLoss(error))
        return true;
    try {
        std::rethrow_exception(error);
    } catch (const imap::IMAPSessionError& session) {
        using Kind = imap::IMAPSessionError::Kind;
        switch (session.kind()) {
        case Kind::signInRefused:
        case Kind::greetingRefused:
        case Kind::closed:
        case Kind::startTLSUnavailable:
        case Kind::loginDisabled:
        case Kind::tokenHostRefused:
            return true;
        case Kind::commandFailed:
        case Kind::missingUIDValidity:
        case Kind::idleUnavailable:
            return false;
        }
    } catch (const TokenError&) {
        return true;
    } catch (const AccessError&) {
        return true;
    } catch (const ExchangeError&) {
        return true;
    } catch (const KeychainError&) {
        return true;
    } catch (const HTTPTransportError&) {
        return true;
    } catch (...) {
    }
    return false;
}

asio::awaitable<void> BodyBackfill::run(AccountRecord account) const {
    if (!account.id)
        co_return;
    const std::int64_t accountID = *account.id;
    // Lives only as long as this run, so a new run tries the failed messages again at once.
    SetAside setAside;
    for (;;) {
        const bool cancelled = co_await isCancelled();
        if (cancelled)
            co_return;
        // Stays at the idle pause when the turn throws, so a store that keeps failing is asked
        // every 30 seconds and not in a tight loop.
        Clock::Duration pause = whenIdle;
        try {
            pause = co_await turn(account, accountID, setAside);
        } catch (const CancellationError&) {
            co_return;
        } catch (const std::exception& error) {
            log.error(LogMessage::failure("backfill could not read the store: ", error));
        }
        try {
            co_await clock_->sleep(pause);
        } catch (const CancellationError&) {
            co_return;
        }
    }
}

asio::awaitable<Clock::Duration> BodyBackfill::turn(const AccountRecord& account, std::int64_t accountID,
                                                    SetAside& setAside) const {
    const auto began = clock_->now();
    const auto now = began;
    std::erase_if(setAside, [now](const auto& entry) { return now - entry.second >= setAsideFor; });
    // Asked for as many more as are set aside, so older messages are reached past them.
    const int limit = perTurn + int(setAside.size());
    // With 3 messages set aside the limit is 35, so even if all 3 come back there is room for 32
    // others.
    auto entries =
        co_await store_.messagesLackingBytes(accountID, secondsSince1970(depth_.arrivedSince()), limit);
    auto next = std::find_if(entries.begin(), entries.end(), [&setAside](const MessageEntry& entry) {
        return entry.message.id && !setAside.contains(*entry.message.id);
    });
    if (next == entries.end())
        co_return whenIdle;
    const Outcome outcome = co_await fetch(*next, account);
    // Left before the map is touched, so the same message can be chosen again after the pause.
    if (outcome == Outcome::paused)
        co_return whenIdle;
    // A turn of 150 ms is followed by a pause of 250 ms; one of 600 ms by none. The hour of a
    // failed message also counts from here, not from the turn's start.
    const auto ended = clock_->now();
    if (outcome == Outcome::failed)
        setAside[*next->message.id] = ended;
    // Counted from the turn's start, so the time the turn took (a folder opened first, a slow answer) is not
    // added to the pause: turns start at most, and on a quick server nearly, 2.5 times a second.
    co_return std::max(Clock::Duration::zero(), betweenMessages - (ended - began));
}

asio::awaitable<BodyBackfill::Outcome> BodyBackfill::fetch(const MessageEntry& entry,
                                                           const AccountRecord& account) const {
    try {
        auto folder = co_await store_.folder(entry.placement.folderID);
        if (!folder)
            co_return Outcome::failed;
        const bool stored = co_await engine_->storeBody(entry, *folder, account);
        co_return stored ? Outcome::fetched : Outcome::failed;
    } catch (const CancellationError&) {
        // Caught ahead of the general handler, so that stopping the task never sets a message
        // aside.
        throw;
    } catch (const std::exception& error) {
        if (isOutage(std::current_exception())) {
            log.notice(LogMessage::failure("backfill paused: ", error));
            co_return Outcome::paused;
        }
        log.notice(LogMessage::failure("backfill set a message aside: ", error));
    } catch (...) {
    }
    co_return Outcome::failed;
}

} // namespace tolmo
