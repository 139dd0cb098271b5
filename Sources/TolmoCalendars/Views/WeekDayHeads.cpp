/*
 * Paints a weekday and a day number centred over each day's column. The columns come from the same
 * helper the hour grid uses, but this widget may be wider than the grid, so the trailing inset is
 * taken off its width first. The context is read at each paint, so an update() is all it takes to
 * show another week or move today's mark.
 */
#include "TolmoCalendars/Views/WeekDayHeads.h"

#include "TolmoCalendars/Views/DayColumns.h"
#include "TolmoCalendars/Views/WeekGridContext.h"
#include "TolmoCalendars/WeekGridLayout.h"
#include "TolmoCommon/Views/PlainText.h"
#include "TolmoCommon/Views/SystemStyle.h"

#include <QFontMetricsF>
#include <QPainter>

namespace tolmo {
namespace {

using SystemStyle::TextStyle;

constexpr double verticalPadding = 6;
constexpr double spacing = 2;
constexpr double circle = 30;

QFont weekdayFont() {
    return SystemStyle::font(TextStyle::caption, QFont::Medium);
}
QFont numberFont() {
    return SystemStyle::font(TextStyle::title3);
}

} // namespace

WeekDayHeads::WeekDayHeads(const WeekGridContext& context, QWidget* parent)
    : QWidget(parent), context_(context) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void WeekDayHeads::setTrailingInset(int inset) {
    trailingInset_ = inset;
    update();
}

QSize WeekDayHeads::sizeHint() const {
    // The sum mirrors the stacking in paintEvent and has to change with it. A weekday font 14.4
    // high gives 12 + 14.4 + 2 + 30 = 58.4, rounded to 58.
    const double height = 2 * verticalPadding + QFontMetricsF(weekdayFont()).height() + spacing + circle;
    return {7 * 60 + int(WeekGridLayout::gutterWidth), int(height + 0.5)};
}

void WeekDayHeads::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto days = context_.library.days();
    const double weekdayHeight = QFontMetricsF(weekdayFont()).height();
    for (std::size_t index = 0; index < days.size(); ++index) {
        // Only the column's top, left, width and horizontal centre are used below, so its
        // full-height bottom edge has no effect.
        const QRectF column = DayColumns::column(index, days.size(), width() - trailingInset_,
                                                 WeekGridLayout::gutterWidth, verticalPadding, height());
        const bool today = context_.isToday(days[index]);
        painter.setFont(weekdayFont());
        painter.setPen(today ? SystemStyle::accent(*this) : SystemStyle::secondary(*this));
        painter.drawText(QRectF(column.left(), column.top(), column.width(), weekdayHeight), Qt::AlignCenter,
                         PlainText::of(context_.formats.weekdayCapitals(days[index])));
        const QRectF mark(column.center().x() - circle / 2, column.top() + weekdayHeight + spacing, circle,
                          circle);
        // The circle goes down before the number, which would otherwise be covered. It is drawn
        // without a pen, so the number has to set its own again.
        if (today) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(SystemStyle::accent(*this));
            painter.drawEllipse(mark);
        }
        painter.setFont(numberFont());
        painter.setPen(today ? QColor(Qt::white) : SystemStyle::primary(*this));
        painter.drawText(mark, Qt::AlignCenter, PlainText::of(context_.formats.dayOfMonth(days[index])));
    }
}

} // namespace tolmo
