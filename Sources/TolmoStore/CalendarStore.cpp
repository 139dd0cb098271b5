/*
 * Stores what was read from Google calendars and serves it back as single lookups or as observed
 * lists. `replaceCalendars` settles which calendars an account has, then `apply` stores one read
 * of a calendar's events together with the token the next read starts from. `dropSyncToken` makes
 * that next read a full one. Arguments are moved or copied into the lambdas given to the database,
 * so the work does not depend on the caller's variables staying alive.
 */
#include "TolmoStore/CalendarStore.h"

#include "TolmoStore/Database/RecordRows.h"
#include "TolmoStore/Database/ValueObservation.h"
#include "TolmoStore/GoogleRecordSync.h"
#include "TolmoStore/Schema/MailDatabase.h"

namespace tolmo {
namespace {

// Keeps the fraction: 1500 ms after the epoch gives 1.5.
double unixSeconds(std::chrono::system_clock::time_point time) {
    return std::chrono::duration<double>(time.time_since_epoch()).count();
}

} // namespace

boost::asio::awaitable<std::vector<CalendarRecord>>
CalendarStore::replaceCalendars(std::vector<CalendarRecord> calendars, std::int64_t accountID) const {
    return database_->writer().write(
        [calendars = std::move(calendars), accountID](Connection& connection) mutable {
            // Whether a calendar is shown, and where its event reads stand, are this device's own.
            replaceByGoogleID(connection, calendars, "WHERE accountID = ?", {accountID},
                              [](CalendarRecord& calendar, const CalendarRecord& stored) {
                                  // The incoming record was built with `isShown` true, so without
                                  // this a hidden calendar would reappear after each refresh.
                                  calendar.isShown = stored.isShown;
                                  calendar.syncToken = stored.syncToken;
                              });
            return calendars;
        });
}

boost::asio::awaitable<void> CalendarStore::setShown(bool shown, std::int64_t calendarID) const {
    return database_->writer().write([shown, calendarID](Connection& connection) {
        connection.execute("UPDATE calendar SET isShown = ? WHERE id = ?", shown, calendarID);
    });
}

// Each event's own `calendarID` must equal the `calendarID` given here: the lookup uses the
// parameter, while the row is written from the event.
boost::asio::awaitable<void> CalendarStore::apply(std::vector<EventRecord> events,
                                                  std::vector<std::string> cancelled, bool replacingAll,
                                                  std::optional<std::string> syncToken,
                                                  std::int64_t calendarID) const {
    return database_->writer().write([events = std::move(events), cancelled = std::move(cancelled),
                                      replacingAll, syncToken = std::move(syncToken),
                                      calendarID](Connection& connection) mutable {
        // A full read lists only what exists now, so the old rows go first; otherwise events
        // deleted since then would stay.
        if (replacingAll)
            connection.execute("DELETE FROM event WHERE calendarID = ?", calendarID);
        // Cancellations run before the events are stored, so a googleID in both lists ends up
        // stored. One that was never stored deletes nothing.
        for (const auto& googleID : cancelled)
            connection.execute("DELETE FROM event WHERE calendarID = ? AND googleID = ?", calendarID,
                               googleID);
        for (auto& event : events) {
            // Looked up one at a time, so a googleID that comes twice in `events` is inserted once
            // and then updated by the later entry.
            auto stored = connection.fetchValue<std::int64_t>(
                "SELECT id FROM event WHERE calendarID = ? AND googleID = ?", calendarID, event.googleID);
            if (stored) {
                // The incoming event takes over the stored row's id, so the event keeps its id
                // from one read to the next.
                event.id = *stored;
                RecordRows::update(connection, event);
            } else {
                RecordRows::insert(connection, event);
            }
        }
        // Written in the same transaction as the events: if storing them fails, the old token
        // stands and the same changes can be read again.
        connection.execute("UPDATE calendar SET syncToken = ? WHERE id = ?", syncToken, calendarID);
    });
}

// Leaves the stored events in place; they go when `apply` is next called with `replacingAll`.
boost::asio::awaitable<void> CalendarStore::dropSyncToken(std::int64_t calendarID) const {
    return database_->writer().write([calendarID](Connection& connection) {
        connection.execute("UPDATE calendar SET syncToken = NULL WHERE id = ?", calendarID);
    });
}

boost::asio::awaitable<std::optional<std::pair<EventRecord, CalendarRecord>>>
CalendarStore::event(std::string iCalUID, std::int64_t accountID) const {
    return database_->writer().read([iCalUID = std::move(iCalUID), accountID](Connection& connection)
                                        -> std::optional<std::pair<EventRecord, CalendarRecord>> {
        // One invitation can be stored under several accounts with the same UID, so each match is
        // checked through its calendar until one belongs to `accountID`.
        for (auto& event : RecordRows::fetchAll<EventRecord>(connection, "WHERE iCalUID = ?", {iCalUID})) {
            auto calendar = RecordRows::fetchOne<CalendarRecord>(connection, event.calendarID);
            if (calendar && calendar->accountID == accountID)
                return std::make_pair(std::move(event), std::move(*calendar));
        }
        return std::nullopt;
    });
}

boost::asio::awaitable<void> CalendarStore::setOwnResponse(std::string response, std::int64_t eventID) const {
    return database_->writer().write([response = std::move(response), eventID](Connection& connection) {
        connection.execute("UPDATE event SET ownResponse = ? WHERE id = ?", response, eventID);
    });
}

AsyncStream<std::vector<CalendarRecord>> CalendarStore::observeCalendars() const {
    return observeValues<std::vector<CalendarRecord>>(database_->writer(), [](Connection& connection) {
        // The flag is stored as 0 or 1, so descending order puts primary calendars first.
        return RecordRows::fetchAll<CalendarRecord>(connection, "ORDER BY isPrimary DESC, name ASC");
    });
}

AsyncStream<std::vector<EventRecord>> CalendarStore::observeEvents(DateInterval overlapping) const {
    double start = unixSeconds(overlapping.start), end = unixSeconds(overlapping.end);
    return observeValues<std::vector<EventRecord>>(database_->writer(), [start, end](Connection& connection) {
        // Both comparisons are strict: for an interval from 100 to 200, an event from 50 to 100 or
        // from 200 to 250 is left out, and one from 199 to 300 is in. Selecting `event.*` keeps
        // the calendar's own `id` column out of the row that is decoded.
        return connection.fetchAll(
            "SELECT event.* FROM event JOIN calendar ON calendar.id = event.calendarID\n"
            "WHERE calendar.isShown = 1 AND event.endsAt > ? AND event.startsAt < ?\n"
            "ORDER BY event.startsAt",
            [](const Row& row) { return EventRecord::decode(row); }, start, end);
    });
}

} // namespace tolmo
