/*
 * Draws the all-day events of the shown days as stacked chips beside a label in the gutter.
 * `placed` works out the chip frames anew from the library on each call and serves both
 * `paintEvent` and `chips`, so what is reported matches what is painted. The height comes from
 * `fullest_`, a count that `refresh` caches, so `sizeHint` need not read the library.
 */
#include "TolmoCalendars/Views/AllDayRow.h"

#include "TolmoCalendars/Views/DayColumns.h"
#include "TolmoCalendars/Views/EventChip.h"
#include "TolmoCalendars/Views/WeekGridContext.h"
#include "TolmoCalendars/WeekGridLayout.h"
#include "TolmoCommon/Views/PlainText.h"
#include "TolmoCommon/Views/SystemStyle.h"

#include <QPainter>
#include <algorithm>

namespace tolmo {
namespace {

constexpr double leastHeight = 24;
constexpr double verticalPadding = 2;
constexpr double cellPadding = 2;
constexpr double chipSpacing = 2;
constexpr double labelPadding = 4;

struct Placed {
    QRectF frame;
    EventRecord event;
};

std::vector<Placed> placed(const WeekGridContext& context, double width) {
    std::vector<Placed> list;
    const auto days = context.library.days();
    for (std::size_t index = 0; index < days.size(); ++index) {
        const QRectF cell = DayColumns::column(index, days.size(), width, WeekGridLayout::gutterWidth, 0, 0)
                                .adjusted(cellPadding, 0, -cellPadding, 0);
        double y = verticalPadding;
        for (auto& event :
             WeekGridLayout::allDayEvents(context.library.events(), days[index], context.calendar)) {
            list.push_back(
                {QRectF(cell.left(), y, cell.width(), EventChip::compactHeight), std::move(event)});
            // This step must match the stack height in `sizeHint`, or the fullest day's chips
            // would no longer fit the row.
            y += EventChip::compactHeight + chipSpacing;
        }
    }
    return list;
}

} // namespace

// The context is kept by reference and must outlive the row; `refresh` already reads its library
// during construction.
AllDayRow::AllDayRow(const WeekGridContext& context, QWidget* parent) : QWidget(parent), context_(context) {
    // The fixed vertical policy makes the height from `sizeHint` binding for a layout.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    refresh();
}

void AllDayRow::setTrailingInset(int inset) {
    // The inset narrows the columns but leaves the height alone, so a repaint is enough.
    trailingInset_ = inset;
    update();
}

void AllDayRow::refresh() {
    std::size_t fullest = 0;
    for (double day : context_.library.days())
        fullest = std::max(
            fullest, WeekGridLayout::allDayEvents(context_.library.events(), day, context_.calendar).size());
    // Only a changed count alters the height, so only then is the layout asked again. The repaint
    // below happens regardless, as other events may have come in the same number.
    if (fullest != fullest_) {
        fullest_ = fullest;
        updateGeometry();
    }
    update();
}

QSize AllDayRow::sizeHint() const {
    // Three chips need three heights and two gaps. Testing for 0 first keeps the unsigned
    // `fullest_ - 1` from wrapping round to a huge number.
    const double stack =
        fullest_ == 0 ? 0 : double(fullest_) * EventChip::compactHeight + double(fullest_ - 1) * chipSpacing;
    // Adding 0.5 makes the cut to int round to the nearest pixel: an empty row is 24 + 4 + 0.5,
    // giving 28.
    return {7 * 60 + int(WeekGridLayout::gutterWidth),
            int(std::max(leastHeight, stack) + 2 * verticalPadding + 0.5)};
}

std::vector<std::pair<QRectF, std::string>> AllDayRow::chips() const {
    std::vector<std::pair<QRectF, std::string>> list;
    for (const auto& chip : placed(context_, width() - trailingInset_))
        list.emplace_back(chip.frame, chip.event.title);
    return list;
}

void AllDayRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(SystemStyle::font(SystemStyle::TextStyle::caption2));
    painter.setPen(SystemStyle::secondary(*this));
    // The label's box is as tall as one chip and starts at the same y, so it lines up with the
    // first chip.
    painter.drawText(
        QRectF(0, verticalPadding, WeekGridLayout::gutterWidth - labelPadding, EventChip::compactHeight),
        Qt::AlignRight | Qt::AlignVCenter, PlainText::of(label));
    for (const auto& chip : placed(context_, width() - trailingInset_))
        EventChip::paint(painter, chip.frame, chip.event, context_.colour(chip.event, *this), true,
                         context_.formats);
}

} // namespace tolmo
