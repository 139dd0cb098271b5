/*
 * Builds the week view and keeps it current along two paths. A change in the library arrives
 * through ChangeBridge and runs refresh, which renews the shared context before the title and the
 * parts read it; the buttons only move the library's week. A one-shot timer runs minutePassed,
 * which redraws what depends on the time and arms the next wait. Layout feeds back as well: each
 * resize of the grid recomputes the inset that keeps heads and all-day cells over its columns.
 */
#include "TolmoCalendars/Views/WeekGridView.h"

#include "TolmoCalendars/Views/AllDayRow.h"
#include "TolmoCalendars/Views/HourGrid.h"
#include "TolmoCalendars/Views/WeekDayHeads.h"
#include "TolmoCalendars/Views/WeekGridContext.h"
#include "TolmoCommon/Views/ChangeBridge.h"
#include "TolmoCommon/Views/PlainText.h"
#include "TolmoCommon/Views/SystemStyle.h"
#include "TolmoCommon/Views/TokenText.h"
#include "TolmoCommon/Views/ViewIcons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <cmath>

namespace tolmo {
namespace {

constexpr std::string_view todayTitle = "Today";
constexpr std::string_view previousWeekTitle = "Previous Week";
constexpr std::string_view nextWeekTitle = "Next Week";

double systemNow() {
    using namespace std::chrono;
    // Fractions of a second are kept, since scheduleMinute counts the rest of the minute in
    // milliseconds.
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

// An icon-only button that keeps its title for tool tips and readers.
QToolButton* weekButton(std::string_view symbol, std::string_view title, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setIcon(ViewIcons::symbol(symbol));
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setAccessibleName(PlainText::of(title));
    PlainText::setToolTip(*button, PlainText::of(title));
    return button;
}

} // namespace

WeekGridView::WeekGridView(CalendarLibrary& library, QWidget* parent)
    : WeekGridView(library, systemNow, parent) {}

WeekGridView::WeekGridView(CalendarLibrary& library, Now now, QWidget* parent)
    : QWidget(parent), context_(std::make_unique<WeekGridContext>(library, std::move(now))) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(16, 10, 16, 10);
    title_ = PlainText::label({}, this);
    title_->setFont(SystemStyle::font(SystemStyle::TextStyle::title2, QFont::DemiBold));
    previous_ = weekButton("chevron.left", previousWeekTitle, this);
    today_ = new QPushButton(PlainText::title(PlainText::of(todayTitle)), this);
    next_ = weekButton("chevron.right", nextWeekTitle, this);
    header->addWidget(title_);
    header->addStretch(1);
    header->addWidget(previous_);
    header->addWidget(today_);
    header->addWidget(next_);
    layout->addLayout(header);
    layout->addWidget(new Hairline(this));

    heads_ = new WeekDayHeads(*context_, this);
    layout->addWidget(heads_);
    allDay_ = new AllDayRow(*context_, this);
    layout->addWidget(allDay_);
    layout->addWidget(new Hairline(this));

    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    // The grid takes the viewport's width, so its columns stretch with the window and no
    // horizontal bar is needed.
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A bar that came and went would change the grid's width and shift its columns.
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    grid_ = new HourGrid(*context_, scroll_);
    scroll_->setWidget(grid_);
    layout->addWidget(scroll_, 1);

    // Single shot, because each wait is measured afresh from the clock; a fixed 60 second interval
    // would keep any drift from the minute's boundary.
    minute_ = new QTimer(this);
    minute_->setSingleShot(true);
    connect(minute_, &QTimer::timeout, this, &WeekGridView::minutePassed);

    connect(previous_, &QToolButton::clicked, this, [this] { context_->library.moveWeek(-1); });
    connect(today_, &QPushButton::clicked, this, [this] { context_->library.showWeek(context_->now()); });
    connect(next_, &QToolButton::clicked, this, [this] { context_->library.moveWeek(1); });
    connect(grid_, &HourGrid::resized, this, &WeekGridView::alignHeads);
    connect(new ChangeBridge(library.changes(), this), &ChangeBridge::changed, this, &WeekGridView::refresh);
    // The first fill is done by hand, so the view has its title and contents before the library
    // reports any change.
    refresh();
    scheduleMinute();
}

// Defined here, where WeekGridContext is complete; the header only declares it, and unique_ptr
// needs the full type to delete it.
WeekGridView::~WeekGridView() = default;

QString WeekGridView::title() const {
    return title_->text();
}

void WeekGridView::refresh() {
    // This has to come first: the title below and the parts' next paint read the calendar and
    // formats it renews.
    context_->refresh();
    title_->setText(PlainText::of(context_->formats.monthAndYear(context_->library.weekStart())));
    heads_->update();
    allDay_->refresh();
    grid_->update();
}

void WeekGridView::minutePassed() {
    // Today may have become another day, or the user's zone another zone: the heads' mark moves with the
    // line.
    context_->refresh();
    heads_->update();
    grid_->update();
    scheduleMinute();
}

void WeekGridView::scheduleMinute() {
    const double now = context_->now();
    // At 125.25 seconds the remainder is 5.25, so the wait is 54.75 seconds or 54750 milliseconds.
    // Rounding up avoids asking for a wait that ends a fraction of a millisecond short of the
    // boundary.
    const double untilNext = 60 - std::fmod(now, 60);
    minute_->start(std::chrono::milliseconds(static_cast<long long>(std::ceil(untilNext * 1000))));
}

// This happens at every show event, so a view shown again returns to its opening position.
void WeekGridView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Once the layout has given the scroll area its height.
    QTimer::singleShot(0, this, &WeekGridView::scrollToWorkingHours);
}

void WeekGridView::scrollToWorkingHours() {
    const double anchor = WeekGridLayout::initialScrollAnchor;
    const double visible = scroll_->viewport()->height();
    // Brings the point 33% down the day to 33% down the viewport. With 600 pixels visible that is
    // 411.84 - 198 = 213.84, so the bar is set to 214; the scroll bar itself bounds the value to
    // its range.
    scroll_->verticalScrollBar()->setValue(
        static_cast<int>(std::lround(anchor * WeekGridLayout::dayHeight - anchor * visible)));
}

void WeekGridView::alignHeads() {
    // The heads span the view; the grid stops at the scroll bar.
    const int inset = std::max(0, heads_->width() - grid_->width());
    heads_->setTrailingInset(inset);
    allDay_->setTrailingInset(inset);
}

} // namespace tolmo
