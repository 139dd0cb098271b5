#include "TolmoCalendars/CalendarSync.h"

#include <charconv>
#include <chrono>
#include <string_view>
#include <vector>

namespace tolmo {
namespace {

using namespace std::chrono;

std::optional<int> integer(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

std::optional<double> utcMidnight(int year, int month, int day) {
    const year_month_day date{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                              std::chrono::day(static_cast<unsigned>(day))};
    if (month < 1 || month > 12 || day < 1 || day > 31 || !date.ok())
        return std::nullopt;
    return static_cast<double>(sys_days(date).time_since_epoch() / seconds(1));
}

// "2025-03-09": the pieces between dashes that are integers, exactly three of them.
std::optional<double> allDayMoment(std::string_view text) {
    std::vector<int> numbers;
    while (!text.empty()) {
        const auto dash = text.find('-');
        const auto piece = text.substr(0, dash);
        if (auto number = integer(piece))
            numbers.push_back(*number);
        text = dash == std::string_view::npos ? std::string_view() : text.substr(dash + 1);
    }
    if (numbers.size() != 3)
        return std::nullopt;
    return utcMidnight(numbers[0], numbers[1], numbers[2]);
}

// Reads `count` decimal digits at `at`, advancing it.
std::optional<int> digits(std::string_view text, std::size_t& at, std::size_t count) {
    if (at + count > text.size())
        return std::nullopt;
    for (std::size_t i = at; i < at + count; ++i)
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
    auto value = integer(text.substr(at, count));
    at += count;
    return value;
}

bool literal(std::string_view text, std::size_t& at, char expected) {
    if (at >= text.size() || text[at] != expected)
        return false;
    ++at;
    return true;
}

// "2025-03-09T10:00:00-07:00" or "...Z": a full date, T, a time of day and a zone designator.
std::optional<double> timedMoment(std::string_view text) {
    std::size_t at = 0;
    const auto year = digits(text, at, 4);
    if (!year || !literal(text, at, '-'))
        return std::nullopt;
    const auto month = digits(text, at, 2);
    if (!month || !literal(text, at, '-'))
        return std::nullopt;
    const auto day = digits(text, at, 2);
    if (!day || !literal(text, at, 'T'))
        return std::nullopt;
    const auto hour = digits(text, at, 2);
    if (!hour || !literal(text, at, ':'))
        return std::nullopt;
    const auto minute = digits(text, at, 2);
    if (!minute || !literal(text, at, ':'))
        return std::nullopt;
    const auto second = digits(text, at, 2);
    if (!second || *hour > 23 || *minute > 59 || *second > 59)
        return std::nullopt;
    int offset = 0;
    if (!literal(text, at, 'Z')) {
        if (at >= text.size() || (text[at] != '+' && text[at] != '-'))
            return std::nullopt;
        const int sign = text[at++] == '-' ? -1 : 1;
        const auto offsetHours = digits(text, at, 2);
        if (!offsetHours || !literal(text, at, ':'))
            return std::nullopt;
        const auto offsetMinutes = digits(text, at, 2);
        if (!offsetMinutes || *offsetHours > 23 || *offsetMinutes > 59)
            return std::nullopt;
        offset = sign * (*offsetHours * 3600 + *offsetMinutes * 60);
    }
    if (at != text.size())
        return std::nullopt;
    const auto midnight = utcMidnight(*year, *month, *day);
    if (!midnight)
        return std::nullopt;
    return *midnight + *hour * 3600 + *minute * 60 + *second - offset;
}

} // namespace

CalendarRecord CalendarSync::record(const GoogleCalendar& calendar, std::int64_t accountID) {
    return CalendarRecord(accountID, calendar.id, calendar.summary, calendar.backgroundColor.value_or(defaultColour),
                          calendar.primary.value_or(false));
}

std::optional<double> CalendarSync::moment(const GoogleEvent::EventTime& time) {
    if (time.dateTime)
        return timedMoment(*time.dateTime);
    if (!time.date)
        return std::nullopt;
    return allDayMoment(*time.date);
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
    return EventRecord(calendarID, event.id, event.iCalUID, event.summary.value_or(""), event.location, *start,
                       *end, event.start->date.has_value() && !event.start->dateTime, ownResponse);
}

} // namespace tolmo
