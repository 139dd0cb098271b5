#pragma once

#include "TolmoCalendars/CalendarDays.h"

#include <unicode/calendar.h>

namespace tolmo::testing {

// Seconds since 1970 of a wall-clock time in the calendar's zone.
inline double localTime(const CalendarDays& days, int year, int month, int day, int hour = 0, int minute = 0) {
    std::unique_ptr<icu::Calendar> calendar(days.calendar().clone());
    calendar->clear();
    calendar->set(year, month - 1, day, hour, minute, 0);
    UErrorCode status = U_ZERO_ERROR;
    return calendar->getTime(status) / 1000;
}

} // namespace tolmo::testing
