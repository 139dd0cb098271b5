/*
 * Puts a time limit on each command that is passed to the wrapped session. Most go through one
 * helper that runs the command against a fixed bound and hands back its value; fetching headers in
 * pieces has a deadline of its own that moves with every piece. Either way a missed deadline
 * surfaces as a timed-out connection, while the command's own errors pass through unchanged. The
 * wrapped session and the clock are held by reference and must outlive this object.
 */
#include "TolmoMail/Engine/BoundedSession.h"

#include "TolmoCommon/SerialQueue.h"
#include "TolmoIMAP/Connection/IMAPErrors.h"

#include <optional>

namespace tolmo {

namespace asio = boost::asio;

// The command's value is carried out through a local optional, as the timed coroutine itself
// returns nothing. Reading it at the end relies on runWithin returning normally only after the
// command has finished.
template <class T> asio::awaitable<T> BoundedSession::within(std::function<asio::awaitable<T>()> command) {
    std::optional<T> value;
    std::function<asio::awaitable<void>()> run = [&]() -> asio::awaitable<void> {
        value.emplace(co_await command());
    };
    bool answered = true;
    try {
        co_await runWithin(clock_, bound, std::move(run));
    } catch (const SerialQueue::NotAnsweredError&) {
        answered = false;
    }
    if (!answered)
        throw imap::IMAPConnectionFailure::timedOut();
    co_return std::move(*value);
}

asio::awaitable<std::vector<imap::ListedFolder>> BoundedSession::listFolders() {
    return within<std::vector<imap::ListedFolder>>([this] { return inner_.listFolders(); });
}

asio::awaitable<std::map<std::string, imap::FolderStatus>>
BoundedSession::statuses(std::vector<std::string> paths) {
    // The paths are captured by value because this function returns before the awaitable runs; a
    // reference to the parameter would dangle by then. The other commands that take lists or
    // strings do the same.
    return within<std::map<std::string, imap::FolderStatus>>(
        [this, paths = std::move(paths)] { return inner_.statuses(paths); });
}

asio::awaitable<imap::FolderStatus> BoundedSession::examine(std::string path) {
    return within<imap::FolderStatus>([this, path = std::move(path)] { return inner_.examine(path); });
}

asio::awaitable<std::vector<std::int64_t>>
BoundedSession::searchUIDs(std::optional<std::chrono::system_clock::time_point> since) {
    return within<std::vector<std::int64_t>>([this, since] { return inner_.searchUIDs(since); });
}

asio::awaitable<std::vector<imap::FetchedMessage>>
BoundedSession::fetchHeaders(std::vector<std::int64_t> uids) {
    return within<std::vector<imap::FetchedMessage>>(
        [this, uids = std::move(uids)] { return inner_.fetchHeaders(uids); });
}

asio::awaitable<void> BoundedSession::fetchHeaderPieces(std::vector<std::vector<std::int64_t>> pieces,
                                                        std::size_t inFlight, HeaderTaker take) {
    // With a bound of 60 s, say, a first piece that comes at 50 s and is stored by 55 s moves the
    // deadline to 115 s.
    Clock::TimePoint due = clock_.now() + bound;
    bool taking = false;
    HeaderTaker timed = [&](std::vector<imap::FetchedMessage> messages) -> asio::awaitable<void> {
        taking = true;
        // The failure is held back until the flag is cleared and the deadline renewed, so a failed
        // take does not leave the watch believing the store is still busy.
        std::exception_ptr failure;
        try {
            co_await take(std::move(messages));
        } catch (...) {
            failure = std::current_exception();
        }
        taking = false;
        due = clock_.now() + bound;
        if (failure)
            std::rethrow_exception(failure);
    };
    // Finishes only when an answer is overdue. After each sleep the deadline is read again, since
    // a piece may have moved it meanwhile. While a piece is being taken `due` may already lie in
    // the past, so the sleep is then a tenth of the bound instead of the time left.
    std::function<asio::awaitable<void>()> overdue = [&]() -> asio::awaitable<void> {
        for (;;) {
            const auto now = clock_.now();
            if (!taking && now >= due)
                co_return;
            // While the store takes a piece, looked at again in short steps.
            co_await clock_.sleep(taking ? bound / 10 : due - now);
        }
    };
    std::function<asio::awaitable<void>()> fetching = [&]() {
        return inner_.fetchHeaderPieces(std::move(pieces), inFlight, timed);
    };
    bool answered = true;
    try {
        co_await runBefore(std::move(overdue), std::move(fetching));
    } catch (const SerialQueue::NotAnsweredError&) {
        answered = false;
    }
    if (!answered)
        throw imap::IMAPConnectionFailure::timedOut();
}

asio::awaitable<std::map<std::int64_t, MessageFlags>>
BoundedSession::fetchFlagsChangedSince(std::int64_t modSeq) {
    return within<std::map<std::int64_t, MessageFlags>>(
        [this, modSeq] { return inner_.fetchFlagsChangedSince(modSeq); });
}

asio::awaitable<std::map<std::int64_t, MessageFlags>> BoundedSession::fetchFlagsIn(std::int64_t first,
                                                                                   std::int64_t last) {
    return within<std::map<std::int64_t, MessageFlags>>(
        [this, first, last] { return inner_.fetchFlagsIn(first, last); });
}

asio::awaitable<std::vector<imap::FetchedIdentity>>
BoundedSession::fetchIdentities(std::vector<std::int64_t> uids) {
    return within<std::vector<imap::FetchedIdentity>>(
        [this, uids = std::move(uids)] { return inner_.fetchIdentities(uids); });
}

asio::awaitable<std::map<std::int64_t, std::chrono::system_clock::time_point>>
BoundedSession::fetchArrivals(std::vector<std::int64_t> uids) {
    return within<std::map<std::int64_t, std::chrono::system_clock::time_point>>(
        [this, uids = std::move(uids)] { return inner_.fetchArrivals(uids); });
}

// The sink is captured by reference, so the caller must keep it alive until the awaitable has
// ended.
asio::awaitable<bool> BoundedSession::fetchBody(std::int64_t uid, imap::BodySink& sink) {
    return within<bool>([this, uid, &sink] { return inner_.fetchBody(uid, sink); });
}

} // namespace tolmo
