#pragma once

// Where the timed events of one day stand in a day column: events that overlap share the column's width in
// lanes, and each visible part is given as fractions of the day's real length (23, 24 or 25 hours).

#include "TolmoStore/EventRecord.h"

#include <cstdint>
#include <vector>

namespace tolmo {

class CalendarDays;

namespace DayLayout {

struct Placement {
    // Copied unchanged: its stored start and end, not the ones clipped to the day.
    EventRecord event;
    std::int64_t lane = 0;
    // The lane count of the event's cluster of overlapping events, at least 1.
    std::int64_t lanes = 1;
    // Where the visible part begins and how much of the day it covers; 0 is the day's start, 1 its end.
    double top = 0;
    double height = 0;

    friend bool operator==(const Placement&, const Placement&) = default;
};

// The smallest height, so an event of no length still shows.
inline constexpr double minimumHeight = 0.01;

// The timed events that touch the day containing `on`, cluster by cluster, each cluster by start (the
// longer of two that begin together first). Empty when the calendar cannot form the day.
std::vector<Placement> placements(const std::vector<EventRecord>& events, double on, const CalendarDays& calendar);

} // namespace DayLayout
} // namespace tolmo
