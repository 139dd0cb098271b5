/*
 * Holds the state behind the calendar views and keeps it current from long-running tasks on the
 * main queue. start() launches the observations of calendars and accounts, the periodic sync and
 * the observation of the week's events; moving to another week replaces only the last of these.
 * New accounts trigger a sync, whose outcome settles into a failure table that failure() reads in
 * account order. Tasks hold the library weakly and lock it for each update, so it must be owned by
 * a shared_ptr before start() is called.
 */
#include "TolmoCalendars/CalendarLibrary.h"

#include "TolmoCommon/Log.h"
#include "TolmoPlatform/Cancellation.h"
#include "TolmoPlatform/MainQueue.h"
#include "TolmoShared/Error.h"

#include <set>

namespace tolmo {
namespace asio = boost::asio;

namespace {

const Log log{"CalendarLibrary"};

// A nominal day, used only for the margin of the store query and for a fallback week; real days
// come from CalendarDays.
constexpr double secondsPerDay = 86400;

// An all-day event is stored by its dates (00:00 UTC of each), which lie up to a day from the local days
// they name; the store is asked for a day more on each side and the events are then kept by their real span.
std::vector<EventRecord> overlapping(std::vector<EventRecord> events, const TimeInterval& week,
                                     const CalendarDays& calendar) {
    std::erase_if(events, [&](const EventRecord& event) {
        TimeInterval span{event.startsAt, event.endsAt};
        if (event.isAllDay) {
            const auto local = calendar.allDaySpan(event.startsAt, event.endsAt);
            if (!local)
                return true;
            // In Berlin in winter a week starts on Sunday at 23:00 UTC. An all-day event of that
            // Sunday is stored as ending Monday 00:00 UTC, an hour into the new week; its local
            // span ends exactly at the week's start, so it is left out.
            span = *local;
        }
        // Both ends are exclusive: an event that ends as the week starts, or starts as the week
        // ends, does not overlap it.
        return !(span.end > week.start && span.start < week.end);
    });
    return events;
}

std::chrono::system_clock::time_point instant(double seconds) {
    // A floating-point duration does not convert to the clock's integer ticks implicitly; the cast
    // drops any fraction of a tick.
    return std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
        std::chrono::duration<double>(seconds)));
}

} // namespace

CalendarLibrary::CalendarLibrary(Parts parts)
    : main_(MainQueue::shared()->executor()), store_(parts.store), mailStore_(parts.mailStore),
      sync_(std::move(parts.sync)), clock_(parts.clock), currentCalendar_(std::move(parts.calendar)) {
    // Asked through the member, because parts.calendar has been moved from by now.
    const CalendarDays calendar = currentCalendar_();
    const double start = startOfWeek(parts.now, calendar);
    week_ = calendar.week(start).value_or(TimeInterval{start, start + 7 * secondsPerDay});
}

std::optional<std::string> CalendarLibrary::failure() const {
    // Walks the accounts rather than the table, since the table may still hold the failure of an
    // account that is no longer listed.
    for (const auto& account : accounts_)
        if (account.id)
            if (auto found = failures_.find(*account.id); found != failures_.end())
                return found->second;
    return std::nullopt;
}

// Always yields a time: the week's start, else the day's start, else the date itself when the
// calendar can form neither.
double CalendarLibrary::startOfWeek(double date, const CalendarDays& calendar) {
    if (const auto week = calendar.week(date))
        return week->start;
    return calendar.startOfDay(date).value_or(date);
}

void CalendarLibrary::start() {
    // stop() empties the list, so the library can be started again afterwards.
    if (!tasks_.empty())
        return;
    std::weak_ptr<CalendarLibrary> weak = weak_from_this();
    tasks_.push_back(Task<void>::start(main_, [weak, store = store_]() -> asio::awaitable<void> {
        auto lists = store.observeCalendars();
        try {
            while (auto list = co_await lists.next())
                if (auto self = weak.lock())
                    self->publish(self->calendars_, std::move(*list));
        } catch (const CancellationError&) {
        } catch (const std::exception& error) {
            log.error({"calendar observation ended: ", logPublic(error.what())});
        }
    }));
    tasks_.push_back(Task<void>::start(main_, [weak, mailStore = mailStore_]() -> asio::awaitable<void> {
        auto lists = mailStore.observeAccounts();
        try {
            while (auto list = co_await lists.next())
                if (auto self = weak.lock())
                    self->accountsChanged(std::move(*list));
        } catch (const CancellationError&) {
        } catch (const std::exception& error) {
            log.error({"account observation ended: ", logPublic(error.what())});
        }
    }));
    tasks_.push_back(Task<void>::start(main_, [weak, &clock = clock_]() -> asio::awaitable<void> {
        try {
            for (;;) {
                // Sleeps before the first round; the first sync of each account comes from
                // accountsChanged() instead. The clock is held by reference and must outlive this
                // loop.
                co_await clock.sleep(syncInterval);
                if (auto self = weak.lock())
                    self->syncAll();
            }
        } catch (const CancellationError&) {
        }
    }));
    observeWeek();
}

void CalendarLibrary::stop() {
    for (auto& task : tasks_)
        task.cancel();
    tasks_.clear();
    if (eventTask_)
        eventTask_->cancel();
    eventTask_.reset();
    syncs_.cancelAll();
    // A pass runs as a task of sync_'s own, which several callers may await, so it is cancelled
    // here in addition to the waiting tasks in syncs_.
    sync_->cancel();
}

void CalendarLibrary::accountsChanged(std::vector<AccountRecord> accounts) {
    // The old ids are collected before the list is replaced. Going from accounts 1 and 2 to 2 and
    // 3 syncs only 3; an account that leaves and returns counts as new.
    std::set<std::int64_t> known;
    for (const auto& account : accounts_)
        if (account.id)
            known.insert(*account.id);
    accounts_ = std::move(accounts);
    changes_.notify();
    for (const auto& account : accounts_)
        if (account.id && !known.contains(*account.id))
            syncNow(account);
}

void CalendarLibrary::syncNow(const AccountRecord& account) {
    std::weak_ptr<CalendarLibrary> weak = weak_from_this();
    syncs_.add(Task<void>::start(main_, [weak, sync = sync_, account]() -> asio::awaitable<void> {
        std::optional<std::string> failure;
        try {
            co_await sync->sync(account);
        } catch (const CancellationError&) {
            // A cancelled sync is neither success nor failure, so whatever was recorded for the
            // account stands.
            co_return;
        } catch (const std::exception& error) {
            failure = std::string("Could not read the calendars: ") + error.what();
            log.error({"calendar sync failed: ", logPublic(errorTypeName(error)), " ", logPrivate(error.what())});
        }
        if (auto self = weak.lock(); self && account.id)
            self->settle(*account.id, std::move(failure));
    }));
}

void CalendarLibrary::settle(std::int64_t accountID, std::optional<std::string> failure) {
    // Taken before the table changes, so observers hear only of a change in the visible sentence.
    // A new failure of the second account stays silent while the first account's is showing.
    const auto before = this->failure();
    if (failure)
        failures_[accountID] = std::move(*failure);
    else
        failures_.erase(accountID);
    if (this->failure() != before)
        changes_.notify();
}

void CalendarLibrary::syncAll() {
    for (const auto& account : accounts_)
        syncNow(account);
}

void CalendarLibrary::observeWeek() {
    if (eventTask_)
        eventTask_->cancel();
    std::weak_ptr<CalendarLibrary> weak = weak_from_this();
    const TimeInterval week = week_;
    const DateInterval asked{instant(week.start - secondsPerDay), instant(week.end + secondsPerDay)};
    eventTask_ = Task<void>::start(main_, [weak, store = store_, week, asked]() -> asio::awaitable<void> {
        auto lists = store.observeEvents(asked);
        try {
            while (auto list = co_await lists.next())
                if (auto self = weak.lock()) {
                    // A task replaced by a later week may still have a list in hand; this check
                    // keeps it from overwriting the new week's events.
                    if (self->week_ != week)
                        co_return;
                    self->publish(self->events_, overlapping(std::move(*list), week, self->currentCalendar_()));
                }
        } catch (const CancellationError&) {
        } catch (const std::exception& error) {
            log.error({"event observation ended: ", logPublic(error.what())});
        }
    });
}

void CalendarLibrary::setWeek(double start) {
    const CalendarDays calendar = currentCalendar_();
    const double first = startOfWeek(start, calendar);
    // Must come before observeWeek(), which copies week_ for its query and filter. If the calendar
    // cannot form the week, the current one stays. The old events remain until the first new list
    // arrives.
    publish(week_, calendar.week(first).value_or(week_));
    observeWeek();
}

void CalendarLibrary::showWeek(double date) { setWeek(date); }

void CalendarLibrary::moveWeek(int weeks) {
    // Steps by calendar weeks, so a change of clocks does not shift the start; setWeek() then
    // aligns the result to a week's start again.
    const auto moved = currentCalendar_().addingWeeks(week_.start, weeks);
    setWeek(moved.value_or(week_.start));
}

std::vector<double> CalendarLibrary::days() const { return currentCalendar_().days(week_.start); }

std::optional<CalendarRecord> CalendarLibrary::calendar(const EventRecord& event) const {
    for (const auto& calendar : calendars_)
        if (calendar.id == event.calendarID)
            return calendar;
    return std::nullopt;
}

void CalendarLibrary::setShown(bool shown, const CalendarRecord& calendar) {
    if (!calendar.id)
        return;
    // The task captures copies of the store and the id, not the library, and is not among those
    // stop() cancels.
    Task<void>::start(main_, [store = store_, shown, id = *calendar.id]() -> asio::awaitable<void> {
        try {
            co_await store.setShown(shown, id);
        } catch (const std::exception&) {
            // The stored flag stands, and the observation shows it.
        }
    });
}

} // namespace tolmo
