#pragma once

// The date and time texts of the calendar and task views, each from a skeleton (the fields wanted) that
// ICU's pattern generator orders and punctuates for the locale: "December 2026" or "Dezember 2026",
// "9:30 AM" or "09:30", "Mar 5" or "5. März". Made once per calendar; not for two threads at once.

#include "TolmoCalendars/CalendarDays.h"

#include <memory>
#include <string>
#include <string_view>

U_NAMESPACE_BEGIN
class SimpleDateFormat;
U_NAMESPACE_END

namespace tolmo {

class CalendarFormats {
public:
    // In the calendar's zone, calendar system and locale.
    explicit CalendarFormats(const CalendarDays& days);
    ~CalendarFormats();
    CalendarFormats(CalendarFormats&&) noexcept;
    CalendarFormats& operator=(CalendarFormats&&) noexcept;

    // The wide month name and the year.
    std::string monthAndYear(double time) const;
    // The abbreviated weekday, upper-cased by the locale's rules.
    std::string weekdayCapitals(double time) const;
    std::string dayOfMonth(double time) const;
    // The hour with the locale's hour cycle (an AM/PM marker where it has one); empty for hour 0, whose
    // line tops the grid. `hour` outside 1 to 23 is also empty.
    std::string hour(int hour) const;
    // The time of day, hours and minutes.
    std::string shortTime(double time) const;

    // The day of the month and the abbreviated month of a date kept as 00:00 UTC, read in UTC so it names
    // its own day in every zone.
    std::string dayAndMonthOfDate(double date) const;

private:
    std::unique_ptr<icu::SimpleDateFormat> monthAndYear_;
    std::unique_ptr<icu::SimpleDateFormat> weekday_;
    std::unique_ptr<icu::SimpleDateFormat> day_;
    std::unique_ptr<icu::SimpleDateFormat> hour_;
    std::unique_ptr<icu::SimpleDateFormat> time_;
    std::unique_ptr<icu::SimpleDateFormat> dateInUTC_;
    std::string localeName_;
};

} // namespace tolmo
