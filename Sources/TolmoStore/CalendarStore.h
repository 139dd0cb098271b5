#pragma once

#include "TolmoPlatform/AsyncStream.h"
#include "TolmoStore/CalendarRecord.h"
#include "TolmoStore/EventRecord.h"

#include <boost/asio/awaitable.hpp>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tolmo {

class MailDatabase;

struct DateInterval {
    std::chrono::system_clock::time_point start;
    std::chrono::system_clock::time_point end;
};

// The calendars and events of every account in the client's database. Each operation is one write
// transaction (or one read), whole or not at all; failures are the database layer's errors.
class CalendarStore {
public:
    explicit CalendarStore(const MailDatabase& database) : database_(&database) {}

    // Makes the account's calendars the given ones: a calendar already stored (same googleID) keeps its id,
    // whether it is shown and its sync token; others are inserted; stored ones not given go, with their
    // events. Gives the stored records in the given order.
    boost::asio::awaitable<std::vector<CalendarRecord>>
    replaceCalendars(std::vector<CalendarRecord> calendars, std::int64_t accountID) const;
    boost::asio::awaitable<void> setShown(bool shown, std::int64_t calendarID) const;
    // Stores one read of a calendar's events, matched by googleID within `calendarID`, and the token for the
    // next read (absent: the next read is a full one).
    boost::asio::awaitable<void> apply(std::vector<EventRecord> events, std::vector<std::string> cancelled,
                                       bool replacingAll, std::optional<std::string> syncToken,
                                       std::int64_t calendarID) const;
    boost::asio::awaitable<void> dropSyncToken(std::int64_t calendarID) const;
    // The event with that iCalendar UID in one of the account's calendars, with its calendar.
    boost::asio::awaitable<std::optional<std::pair<EventRecord, CalendarRecord>>>
    event(std::string iCalUID, std::int64_t accountID) const;
    boost::asio::awaitable<void> setOwnResponse(std::string response, std::int64_t eventID) const;

    // Every calendar, primary ones first, then by name.
    AsyncStream<std::vector<CalendarRecord>> observeCalendars() const;
    // The events of shown calendars that end after the interval's start and start before its end, by start.
    AsyncStream<std::vector<EventRecord>> observeEvents(DateInterval overlapping) const;

private:
    const MailDatabase* database_;
};

} // namespace tolmo
