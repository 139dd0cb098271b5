/*
 * Holds the one calendar, formats and clock that the week's widgets share by reference.
 */
#include "TolmoCalendars/Views/WeekGridContext.h"

#include "TolmoCalendars/Views/CalendarColour.h"

namespace tolmo {

// Members initialise in their declared order, so calendar has to stay declared before formats,
// which is built from it.
WeekGridContext::WeekGridContext(CalendarLibrary& library, Now now)
    : library(library), now(std::move(now)), calendar(library.currentCalendar()), formats(calendar) {}

void WeekGridContext::refresh() {
    calendar = library.currentCalendar();
    formats = CalendarFormats(calendar);
}

QColor WeekGridContext::colour(const EventRecord& event, const QWidget& widget) const {
    const auto found = library.calendar(event);
    return CalendarColour::of(found ? found->colour : std::string(), widget);
}

// The day's end is excluded: the next midnight belongs to the next day.
bool WeekGridContext::isToday(double day) const {
    const auto today = calendar.day(now());
    return today && day >= today->start && day < today->end;
}

} // namespace tolmo
