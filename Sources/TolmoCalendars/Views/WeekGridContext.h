#pragma once

#include "TolmoCalendars/CalendarDays.h"
#include "TolmoCalendars/CalendarFormats.h"
#include "TolmoCalendars/CalendarLibrary.h"

#include <functional>

class QColor;
class QWidget;

namespace tolmo {

// What the week grid's parts draw from: the library, the time now, and the user's calendar and formats,
// read afresh at each change of the library so a change of zone or locale shows at the next one.
struct WeekGridContext {
    using Now = std::function<double()>;

    WeekGridContext(CalendarLibrary& library, Now now);
    void refresh();

    // The event's calendar's colour, or the accent colour when it has no readable one.
    QColor colour(const EventRecord& event, const QWidget& widget) const;
    bool isToday(double day) const;

    CalendarLibrary& library;
    Now now;
    CalendarDays calendar;
    CalendarFormats formats;
};

} // namespace tolmo
