#pragma once

#include "TolmoGoogle/GoogleCalendarClient.h"
#include "TolmoPlatform/Actor.h"
#include "TolmoPlatform/Task.h"
#include "TolmoStore/AccountRecord.h"
#include "TolmoStore/CalendarStore.h"

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace tolmo {

// Brings each Google account's calendars and events into the calendar store: the calendar list replaces the
// stored one, then each calendar reads its changes by sync token, or the window around now when it has none.
// One pass per account at a time, joined by later callers. Writes no log lines: its caller reports failures.
// Made with std::make_shared: a running pass keeps it alive.
class CalendarSync : public std::enable_shared_from_this<CalendarSync> {
public:
    using ClientFactory = std::function<GoogleCalendarClient(const AccountRecord&)>;
    using Now = std::function<std::chrono::system_clock::time_point()>;

    static constexpr std::chrono::seconds windowBefore{2'592'000}; // 30 days
    static constexpr std::chrono::seconds windowAfter{15'552'000}; // 180 days
    static constexpr const char* defaultColour = "#3b6bf0";

    CalendarSync(const boost::asio::any_io_executor& executor, CalendarStore store, ClientFactory client, Now now);

    // Runs the account's pass or joins the one running; its error reaches every caller. Accounts that are
    // not Google accounts, or not stored, return at once.
    boost::asio::awaitable<void> sync(AccountRecord account);
    // Cancels the passes still running, without waiting; their callers end with CancellationError.
    void cancel();

    static CalendarRecord record(const GoogleCalendar& calendar, std::int64_t accountID);
    // None when the event's start or end cannot be read.
    static std::optional<EventRecord> record(const GoogleEvent& event, std::int64_t calendarID);
    // A timed value as its instant; an all-day date as 00:00 UTC of that date, so the event keeps its date
    // whatever zone it is later shown in (CalendarDays::allDaySpan gives its local day).
    static std::optional<double> moment(const GoogleEvent::EventTime& time);

private:
    // The task of one pass; it leaves `running_` itself, whoever still waits.
    boost::asio::awaitable<void> pass(AccountRecord account, std::int64_t accountID);
    boost::asio::awaitable<void> run(AccountRecord account, std::int64_t accountID);
    boost::asio::awaitable<void> syncEvents(CalendarRecord calendar, GoogleCalendarClient google);

    Actor actor_;
    CalendarStore store_;
    ClientFactory client_;
    Now now_;
    std::map<std::int64_t, Task<void>> running_;
};

} // namespace tolmo
