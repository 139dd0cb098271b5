/*
 * Brings a Gmail account's Google calendars and their events into the store, with one pass at a
 * time for each account. sync() starts a pass or joins the one listed in running_, and the pass
 * replaces the calendar list before reading each calendar's events, incrementally when a sync
 * token is stored. The table of running passes is used on the actor's executor.
 */
#include "TolmoCalendars/CalendarSync.h"

#include "TolmoPlatform/Cancellation.h"

#include <boost/asio/post.hpp>

namespace tolmo {
namespace asio = boost::asio;

namespace {

struct SplitListing {
    std::vector<EventRecord> records;
    std::vector<std::string> cancelled;
};

SplitListing split(const EventListing& listing, std::int64_t calendarID) {
    SplitListing split;
    for (const auto& event : listing.events) {
        // Tested first, so only live events are converted; one that yields no record is skipped
        // without failing the listing.
        if (event.isCancelled())
            split.cancelled.push_back(event.id);
        else if (auto record = CalendarSync::record(event, calendarID))
            split.records.push_back(std::move(*record));
    }
    return split;
}

} // namespace

CalendarSync::CalendarSync(const asio::any_io_executor& executor, CalendarStore store, ClientFactory client,
                           Now now)
    : actor_(executor), store_(store), client_(std::move(client)), now_(std::move(now)) {}

asio::awaitable<void> CalendarSync::sync(AccountRecord account) {
    return actor_.run([this, account = std::move(account)]() -> asio::awaitable<void> {
        if (account.kind != AccountKind::gmail || !account.id)
            co_return;
        const std::int64_t id = *account.id;
        auto running = running_.find(id);
        // No co_await stands between the lookup and the insertion, so a second caller for the same
        // account finds the task and waits for it.
        if (running == running_.end()) {
            auto task = Task<void>::start(actor_.executor(), [self = shared_from_this(), account, id]() {
                return self->pass(account, id);
            });
            running = running_.emplace(id, task).first;
        }
        // Copied out of the table because pass() erases the entry while callers are still waiting
        // on it.
        Task<void> task = running->second;
        co_await task.value();
    });
}

void CalendarSync::cancel() {
    // Posted so that running_ is read on the actor's executor; the caller returns before the tasks
    // are cancelled, and each pass removes its own entry.
    asio::post(actor_.executor(), [self = shared_from_this()] {
        for (const auto& [accountID, task] : self->running_)
            task.cancel();
    });
}

asio::awaitable<void> CalendarSync::pass(AccountRecord account, std::int64_t accountID) {
    std::exception_ptr failure;
    try {
        co_await run(std::move(account), accountID);
    } catch (...) {
        // Held until the entry is erased, so success, failure and cancellation all clear it;
        // otherwise later calls would join a finished task.
        failure = std::current_exception();
    }
    running_.erase(accountID);
    if (failure)
        std::rethrow_exception(failure);
}

asio::awaitable<void> CalendarSync::run(AccountRecord account, std::int64_t accountID) {
    GoogleCalendarClient google = client_(account);
    const auto listed = co_await google.calendars();
    std::vector<CalendarRecord> records;
    records.reserve(listed.size());
    for (const auto& calendar : listed)
        records.push_back(record(calendar, accountID));
    const auto stored = co_await store_.replaceCalendars(std::move(records), accountID);
    // Goes over the records the store returns, since syncEvents() needs their row id and sync
    // token.
    for (const auto& calendar : stored) {
        co_await checkCancellation();
        co_await syncEvents(calendar, google);
    }
}

asio::awaitable<void> CalendarSync::syncEvents(CalendarRecord calendar, GoogleCalendarClient google) {
    if (!calendar.id)
        co_return;
    const std::int64_t calendarID = *calendar.id;
    const GoogleCalendarClient::Window window{now_() - windowBefore, now_() + windowAfter};
    std::optional<EventListing> listing;
    bool expired = false;
    try {
        listing = co_await google.events(calendar.googleID, calendar.syncToken, window);
    } catch (const CalendarError& error) {
        if (error.kind() != CalendarError::Kind::syncTokenExpired)
            throw;
        // Only noted here, because co_await is not allowed inside a catch handler.
        expired = true;
    }
    bool replacingAll = !calendar.syncToken;
    if (expired) {
        // Google forgot the token: read the window afresh, once, and let it replace what is stored.
        co_await store_.dropSyncToken(calendarID);
        // Passes no token explicitly, as the calendar record still carries the expired one.
        listing = co_await google.events(calendar.googleID, std::nullopt, window);
        replacingAll = true;
    }
    auto [records, cancelled] = split(*listing, calendarID);
    // Records, cancellations and the next token go to the store in one call, after the whole
    // listing has been read; a failed read leaves this step undone.
    co_await store_.apply(std::move(records), std::move(cancelled), replacingAll, listing->nextSyncToken,
                          calendarID);
}

} // namespace tolmo
