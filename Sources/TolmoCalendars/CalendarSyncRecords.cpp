/*
 * Turns the calendars and events Google sends into the records the store keeps, holding no state
 * between calls. An event's start and end each go through `moment`, and the whole event is dropped
 * when either yields nothing.
 */
#include "TolmoCalendars/CalendarSync.h"

#include "TolmoGoogle/GoogleTimes.h"

namespace tolmo {

CalendarRecord CalendarSync::record(const GoogleCalendar& calendar, std::int64_t accountID) {
    return CalendarRecord(accountID, calendar.id, calendar.summary, calendar.backgroundColor.value_or(defaultColour),
                          calendar.primary.value_or(false));
}

std::optional<double> CalendarSync::moment(const GoogleEvent::EventTime& time) {
    if (time.dateTime)
        return GoogleTimes::dateTime(*time.dateTime);
    if (!time.date)
        return std::nullopt;
    return GoogleTimes::date(*time.date);
}

std::optional<EventRecord> CalendarSync::record(const GoogleEvent& event, std::int64_t calendarID) {
    if (!event.start || !event.end)
        return std::nullopt;
    const auto start = moment(*event.start);
    const auto end = moment(*event.end);
    if (!start || !end)
        return std::nullopt;
    std::optional<std::string> ownResponse;
    if (event.attendees)
        for (const auto& attendee : *event.attendees)
            if (attendee.isOwn()) {
                ownResponse = attendee.responseStatus();
                break;
            }
    // All-day is judged by the start alone. A start that carries both fields counts as timed, in
    // step with `moment`, which tries `dateTime` before `date`.
    return EventRecord(calendarID, event.id, event.iCalUID, event.summary.value_or(""), event.location, *start,
                       *end, event.start->date.has_value() && !event.start->dateTime, ownResponse);
}

} // namespace tolmo
