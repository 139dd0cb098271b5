#pragma once

#include "TolmoGoogle/JSONValue.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolmo {

struct GoogleCalendar {
    std::string id;
    std::string summary;
    std::optional<std::string> backgroundColor;
    std::optional<bool> primary;

    friend bool operator==(const GoogleCalendar&, const GoogleCalendar&) = default;
};

struct GoogleEvent {
    // Kept as the service writes them; the calendar sync interprets them.
    struct EventTime {
        std::optional<std::string> dateTime;
        std::optional<std::string> date;
        friend bool operator==(const EventTime&, const EventTime&) = default;
    };

    // A guest's whole JSON object as received, so an answer sends back every member unchanged.
    struct Attendee {
        JSONValue::Object object;

        std::optional<std::string> email() const;
        std::optional<std::string> responseStatus() const;
        // Only the JSON boolean true under "self" marks the account's own entry.
        bool isOwn() const;
        Attendee answered(const std::string& status) const;

        friend bool operator==(const Attendee&, const Attendee&) = default;
    };

    std::string id;
    std::optional<std::string> status;
    std::optional<std::string> summary;
    std::optional<std::string> location;
    std::optional<EventTime> start;
    std::optional<EventTime> end;
    std::optional<std::string> iCalUID;
    std::optional<std::vector<Attendee>> attendees;

    bool isCancelled() const { return status == "cancelled"; }
    friend bool operator==(const GoogleEvent&, const GoogleEvent&) = default;
};

struct EventListing {
    std::vector<GoogleEvent> events;
    std::optional<std::string> nextSyncToken;
    friend bool operator==(const EventListing&, const EventListing&) = default;
};

// The pages of the Calendar interface's answers. Each reader throws JSONReadError.
namespace GoogleCalendarPages {

struct CalendarPage {
    std::vector<GoogleCalendar> items;
    std::optional<std::string> nextPageToken;
};

struct EventPage {
    std::vector<GoogleEvent> items;
    std::optional<std::string> nextPageToken;
    std::optional<std::string> nextSyncToken;
};

CalendarPage readCalendarPage(std::string_view body);
EventPage readEventPage(std::string_view body);
// The lookup by UID reads "items" alone.
std::vector<GoogleEvent> readLookupPage(std::string_view body);

// {"attendees": [...]} with each attendee's object as it stands.
std::string attendeesBody(const std::vector<GoogleEvent::Attendee>& attendees);

} // namespace GoogleCalendarPages

} // namespace tolmo
