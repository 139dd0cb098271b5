#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace tolmo {

// The four facts of a calendar part needed to answer a meeting invitation, read from its first event.
struct CalendarInvitation {
    using Date = std::chrono::system_clock::time_point;

    std::string method;  // of the last METHOD line, upper-cased; empty without one
    std::string uid;     // never empty
    std::string summary; // escapes resolved
    std::optional<Date> start;

    // None when the first event has no UID or an empty one.
    static std::optional<CalendarInvitation> read(std::string_view ics);

    bool asksForAnswer() const { return method == "REQUEST"; }

    // A DTSTART value: a date at local midnight, a UTC time ending in "Z", or a time in its TZID zone
    // (the current zone when the TZID is missing or unknown).
    static std::optional<Date> date(std::string_view value, std::string_view parameters);

    friend bool operator==(const CalendarInvitation&, const CalendarInvitation&) = default;
};

} // namespace tolmo
