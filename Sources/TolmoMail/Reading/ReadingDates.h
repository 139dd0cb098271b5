#pragma once

// The two dates of the reading pane in the user's locale, calendar and time zone: a message's date
// ("Mar 18, 2026, 9:30 AM") and an invitation's start, its date written out ("Wednesday, March 18, 2026
// at 9:30 AM").

#include <chrono>
#include <memory>
#include <string>
#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class Calendar;
class DateFormat;
class Locale;
U_NAMESPACE_END

namespace tolmo {

class ReadingDates {
public:
    // The calendar gives the kind of calendar and the time zone.
    ReadingDates(const icu::Calendar& calendar, const icu::Locale& locale);
    // The system's current calendar, time zone and locale.
    ReadingDates();
    ~ReadingDates();
    ReadingDates(ReadingDates&&) noexcept;
    ReadingDates& operator=(ReadingDates&&) noexcept;

    // Seconds since 1970; empty when not a finite number.
    std::string sent(double seconds) const;
    std::string start(std::chrono::system_clock::time_point start) const;

private:
    std::unique_ptr<icu::DateFormat> sent_;
    std::unique_ptr<icu::DateFormat> start_;
};

} // namespace tolmo
