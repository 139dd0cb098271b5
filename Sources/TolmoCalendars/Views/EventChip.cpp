/*
 * Paints one event in layers within a rounded clip: a tinted ground, a solid bar at the left edge,
 * then text from the top down. A running y carries the height used so far from the title to the
 * detail lines, so each line starts below the one before. The event's ownResponse sets both the
 * ground's opacity and the title's strike-out.
 */
#include "TolmoCalendars/Views/EventChip.h"

#include "TolmoCalendars/CalendarFormats.h"
#include "TolmoCalendars/WeekGridLayout.h"
#include "TolmoCommon/Views/PlainText.h"
#include "TolmoCommon/Views/SystemStyle.h"
#include "TolmoCommon/Views/TextLines.h"

#include <QPainter>
#include <QPainterPath>

namespace tolmo::EventChip {
namespace {

using SystemStyle::TextStyle;

// Measured from the frame's edge and not from the bar: with a bar 3 wide, the text starts 2 pixels
// to its right.
constexpr double horizontalPadding = 5;
constexpr double verticalPadding = 3;
constexpr double lineSpacing = 1;
constexpr double barWidth = 3;

} // namespace

double fillOpacity(const EventRecord& event) {
    return event.ownResponse == "needsAction" ? 0.08 : 0.2;
}

bool isStruckThrough(const EventRecord& event) {
    return event.ownResponse == "declined";
}

void paint(QPainter& painter, const QRectF& frame, const EventRecord& event, const QColor& colour,
           bool compact, const CalendarFormats& formats) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    const double radius = compact ? 4 : 8;
    shape.addRoundedRect(frame, radius, radius);
    // Intersecting keeps whatever clip the caller has set; replacing it would let a chip paint
    // outside that area.
    painter.setClipPath(shape, Qt::IntersectClip);
    QColor fill = colour;
    fill.setAlphaF(static_cast<float>(fillOpacity(event)));
    painter.fillRect(frame, fill);
    painter.fillRect(QRectF(frame.left(), frame.top(), barWidth, frame.height()), colour);

    const QRectF content =
        frame.adjusted(horizontalPadding, verticalPadding, -horizontalPadding, -verticalPadding);
    painter.setPen(colour);
    QFont titleFont = SystemStyle::font(TextStyle::caption, QFont::DemiBold);
    titleFont.setStrikeOut(isStruckThrough(event));
    double y = content.top();
    // The title may run down to the frame's bottom, past the lower padding: in a chip 18 high it
    // gets 18 - 3 = 15 pixels, where the content has only 12.
    y += TextLines::draw(painter, PlainText::of(WeekGridLayout::title(event)), titleFont,
                         QRectF(content.left(), y, content.width(), frame.bottom() - y), compact ? 1 : 2);
    if (!compact) {
        // The time and place only where a whole line of each fits: a short chip shows its title alone
        // rather than the top of a cut line.
        const QFont detail = SystemStyle::font(TextStyle::caption2);
        const auto detailLine = [&](const QString& text) {
            const double top = y + lineSpacing;
            if (top + TextLines::height(text, detail, content.width(), 1) > content.bottom())
                return false;
            y = top + TextLines::draw(painter, text, detail, QRectF(content.left(), top, content.width(),
                                                                     content.bottom() - top), 1);
            return true;
        };
        // The location is tried only once the time has fitted, so it cannot take the time's place
        // in a short chip.
        if (detailLine(PlainText::of(formats.shortTime(event.startsAt))) && event.location &&
            !event.location->empty())
            detailLine(PlainText::of(*event.location));
    }
    painter.restore();
}

} // namespace tolmo::EventChip
