#pragma once

// Day and week arithmetic in one calendar, time zone and locale. Days and weeks are the calendar's own, so a
// day on which the clocks change lasts 23 or 25 hours and its week 167 or 169; no fixed length is assumed.
// Times are seconds since 1970-01-01 00:00 UTC, as event records keep them.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unicode/uversion.h>
#include <vector>

U_NAMESPACE_BEGIN
class Calendar;
class Locale;
U_NAMESPACE_END

namespace tolmo {

struct TimeInterval {
    double start = 0;
    double end = 0;

    double length() const { return end - start; }
    friend bool operator==(const TimeInterval&, const TimeInterval&) = default;
};

class CalendarDays {
public:
    // The user's current calendar: the process's time zone and locale, read now.
    static CalendarDays current();
    // A calendar of the locale in the named zone (an IANA identifier such as "Europe/Berlin"); an unknown
    // identifier gives ICU's unknown zone, which keeps UTC.
    static CalendarDays inZone(std::string_view zoneID, const icu::Locale& locale);

    // `locale` names the texts drawn in this calendar (month and weekday names, the hour cycle).
    CalendarDays(std::unique_ptr<icu::Calendar> calendar, const icu::Locale& locale);
    ~CalendarDays();
    CalendarDays(const CalendarDays&);
    CalendarDays& operator=(const CalendarDays&);
    CalendarDays(CalendarDays&&) noexcept;
    CalendarDays& operator=(CalendarDays&&) noexcept;

    // Each call answers nothing when the calendar cannot form the date (a time out of its range, or not a
    // finite number). Not for use from two threads at once (the calendar is worked in place).
    std::optional<double> startOfDay(double time) const;
    // The day that contains the time, from its first moment to the first moment of the next day.
    std::optional<TimeInterval> day(double time) const;
    std::optional<double> addingDays(double time, int days) const;
    std::optional<double> addingWeeks(double time, int weeks) const;
    // The week that contains the time; it begins on the locale's first weekday (Monday in Germany, Sunday in
    // the United States) and ends where the next week begins.
    std::optional<TimeInterval> week(double time) const;
    // The first moments of the seven days of the week that begins at `weekStart`; a day the calendar cannot
    // form is left out.
    std::vector<double> days(double weekStart) const;
    // An all-day event's dates (each kept as 00:00 UTC of its date) as the local days they cover, from the
    // first moment of the start date to the first moment of the end date in this calendar's zone.
    std::optional<TimeInterval> allDaySpan(double startDate, double endDate) const;

    const icu::Calendar& calendar() const { return *calendar_; }
    icu::Locale locale() const;

private:
    std::optional<double> adding(double time, int field, int amount) const;
    std::optional<double> localMidnight(double date) const;
    // The first moment of the day `days` after the one that begins at `dayStart`.
    std::optional<double> startOfDayAfter(double dayStart, int days) const;

    std::unique_ptr<icu::Calendar> calendar_;
    std::string localeName_;
};

} // namespace tolmo
