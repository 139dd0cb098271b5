/*
 * Paints the grid in a fixed order: hour labels, lines, event chips, then the current time's line,
 * so later layers cover earlier ones. Nothing is cached: chips and nowLine work out their geometry
 * from the shared context at each call, so a repaint is enough to show a changed library, zone or
 * time. All horizontal places come from DayColumns::column with the widget's present width, and a
 * change of size is announced through resized.
 */
#include "TolmoCalendars/Views/HourGrid.h"

#include "TolmoCalendars/Views/DayColumns.h"
#include "TolmoCalendars/Views/EventChip.h"
#include "TolmoCalendars/Views/WeekGridContext.h"
#include "TolmoCommon/Views/PlainText.h"
#include "TolmoCommon/Views/SystemStyle.h"
#include "TolmoCommon/Views/ViewTokens.h"

#include <QPainter>
#include <algorithm>

namespace tolmo {
namespace {

namespace Grid = WeekGridLayout;

// Right-aligned labels end at 46, which leaves 6 pixels of the 52 wide gutter free before the
// first column.
constexpr double labelWidth = 46;
constexpr double labelRaise = 7;
constexpr double nowThickness = 1.5;

} // namespace

HourGrid::HourGrid(const WeekGridContext& context, QWidget* parent) : QWidget(parent), context_(context) {
    // 24 hours of 52 pixels make 1248, whatever the width; a scroll area around the grid therefore
    // has to move it rather than squeeze it.
    setFixedHeight(int(Grid::dayHeight));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void HourGrid::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    emit resized();
}

QSize HourGrid::sizeHint() const {
    return {7 * 60 + int(Grid::gutterWidth), int(Grid::dayHeight)};
}

std::vector<Grid::ChipFrame> HourGrid::chips() const {
    std::vector<Grid::ChipFrame> all;
    const auto days = context_.library.days();
    for (std::size_t index = 0; index < days.size(); ++index) {
        const QRectF column =
            DayColumns::column(index, days.size(), width(), Grid::gutterWidth, 0, Grid::dayHeight);
        for (auto chip :
             Grid::chips(context_.library.events(), days[index], column.width(), context_.calendar)) {
            // The layout counts x from its own column's left edge; adding the column's place turns
            // it into a grid coordinate.
            chip.x += column.left();
            all.push_back(std::move(chip));
        }
    }
    return all;
}

std::optional<QRectF> HourGrid::nowLine() const {
    const auto days = context_.library.days();
    const double now = context_.now();
    // The first day that holds the current time ends the search. In a week without today no day
    // matches and the result is empty.
    for (std::size_t index = 0; index < days.size(); ++index)
        if (const auto y = Grid::nowLine(now, days[index], context_.calendar)) {
            const QRectF column =
                DayColumns::column(index, days.size(), width(), Grid::gutterWidth, 0, Grid::dayHeight);
            return QRectF(column.left(), *y, column.width(), nowThickness);
        }
    return std::nullopt;
}

void HourGrid::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(SystemStyle::font(SystemStyle::TextStyle::caption2));
    painter.setPen(SystemStyle::secondary(*this));
    // Labels start at hour 1, since one for hour 0 would be raised 7 pixels above the widget's
    // top. Hour 13 has its line at 676 and its label's top at 669.
    for (int hour = 1; hour < 24; ++hour)
        painter.drawText(QRectF(0, Grid::hourLine(hour) - labelRaise, labelWidth, Grid::hourHeight),
                         Qt::AlignRight | Qt::AlignTop, PlainText::of(context_.formats.hour(hour)));

    const QColor line = SystemStyle::quaternary(*this);
    // Half a point, but never less than a device pixel, or lines at fractional places vanish at 1x.
    const double lineThickness = std::max(0.5, ViewTokens::hairline(*this));
    const auto days = context_.library.days();
    for (std::size_t index = 0; index < days.size(); ++index) {
        const QRectF column =
            DayColumns::column(index, days.size(), width(), Grid::gutterWidth, 0, Grid::dayHeight);
        for (int hour = 0; hour < 24; ++hour)
            painter.fillRect(QRectF(column.left(), Grid::hourLine(hour), column.width(), lineThickness),
                             line);
        painter.fillRect(QRectF(column.left(), 0, lineThickness, column.height()), line);
    }
    for (const auto& chip : chips())
        EventChip::paint(painter, QRectF(chip.x, chip.y, chip.width, chip.height), chip.event,
                         context_.colour(chip.event, *this), false, context_.formats);
    if (const auto now = nowLine())
        painter.fillRect(*now, QColor(Qt::red));
}

} // namespace tolmo
