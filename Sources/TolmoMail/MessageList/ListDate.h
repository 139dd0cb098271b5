#pragma once

// The short date of a message list row, chosen by calendar days in the calendar's time zone: the time
// for today, "Yesterday", the weekday for the five days before, else the numeric date (also for a date
// on a later day than now).

#include <memory>
#include <string>
#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class Calendar;
class DateFormat;
class Locale;
U_NAMESPACE_END

namespace tolmo {

class ListDate {
public:
    // The calendar gives the kind of calendar and the time zone (the system's current one, for a view).
    // Building the formatters is costly, so one list keeps one ListDate.
    ListDate(const icu::Calendar& calendar, const icu::Locale& locale);
    ~ListDate();
    ListDate(ListDate&&) noexcept;
    ListDate& operator=(ListDate&&) noexcept;

    // Both times in seconds since 1970; empty when either is not a finite number. Not for use from two
    // threads at once (ICU's formatters are not).
    std::string text(double date, double now) const;

private:
    std::unique_ptr<icu::Calendar> calendar_;
    std::unique_ptr<icu::DateFormat> time_;
    std::unique_ptr<icu::DateFormat> weekday_;
    std::unique_ptr<icu::DateFormat> numericDate_;
};

} // namespace tolmo
