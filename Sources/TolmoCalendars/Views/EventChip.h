#pragma once

// One event drawn as a chip: a tinted rounded ground with a bar of the calendar's colour at its leading
// edge, the title (struck through when declined), and in the hour grid its start time and location. A
// compact chip (the all-day row) is one line of title, `compactHeight` high.

#include "TolmoStore/EventRecord.h"

#include <QColor>
#include <QRectF>

class QPainter;
class QWidget;

namespace tolmo {

class CalendarFormats;

namespace EventChip {

inline constexpr double compactHeight = 18;

void paint(QPainter& painter, const QRectF& frame, const EventRecord& event, const QColor& colour,
           bool compact, const CalendarFormats& formats);

// The ground's opacity: fainter for an invitation not yet answered.
double fillOpacity(const EventRecord& event);
bool isStruckThrough(const EventRecord& event);

} // namespace EventChip
} // namespace tolmo
