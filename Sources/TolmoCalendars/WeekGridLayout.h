#pragma once

// Where the week grid draws what it draws, in logical pixels. A time stands where its wall-clock time
// does, hour h at 52 × h in every column, so the gutter's labels, every column's hour lines, its chips and
// its now line agree on all seven days, a day of 23 or 25 hours among them: an hour the clocks skip stays
// empty, and both passes of an hour they repeat stand in the same band.

#include "TolmoCalendars/DayLayout.h"
#include "TolmoStore/EventRecord.h"

#include <optional>
#include <string_view>
#include <vector>

namespace tolmo {

class CalendarDays;

namespace WeekGridLayout {

inline constexpr double hourHeight = 52;
inline constexpr double dayHeight = 24 * hourHeight;
// The hour labels' column, and the room left before the day heads and all-day cells.
inline constexpr double gutterWidth = 52;
inline constexpr double chipMinimumHeight = 18;
// Where the grid opens: this far down the day is brought to the same height in the visible area.
inline constexpr double initialScrollAnchor = 0.33;

inline constexpr std::string_view untitled = "(No title)";

struct ChipFrame {
    EventRecord event;
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

// The chips of the day containing `day` in a column `columnWidth` wide, in drawing order (later over
// earlier). Neighbouring lanes stand 2 apart; a chip is never lower than chipMinimumHeight, so a short event
// may reach over the one below it.
std::vector<ChipFrame> chips(const std::vector<EventRecord>& events, double day, double columnWidth,
                             const CalendarDays& calendar);

// The all-day events that cover the day containing `day`, in the order given: their dates read as local
// days, the end date excluded.
std::vector<EventRecord> allDayEvents(const std::vector<EventRecord>& events, double day,
                                      const CalendarDays& calendar);

// The distance from the grid's top of the line of wall-clock hour 0 to 23, in every column; the gutter's
// label of the hour stands by it.
constexpr double hourLine(int hour) { return hourHeight * hour; }

// The distance from the column's top of the line at `now`, when `now` lies in the day containing `day`.
std::optional<double> nowLine(double now, double day, const CalendarDays& calendar);

std::string_view title(const EventRecord& event);

} // namespace WeekGridLayout
} // namespace tolmo
