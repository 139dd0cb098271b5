#pragma once

#include "TolmoCalendars/CalendarLibrary.h"

#include <QDate>
#include <QWidget>
#include <vector>

class QCalendarWidget;
class QCheckBox;
class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace tolmo {

class NoticeLine;

// The calendar surface's sidebar: a month on which picking a day shows its week (the month marks the
// week's first day), a checkbox per calendar of every account that shows or hides its events, and the
// sentence of a failed sync while there is one. Rows are marked for the window's sidebar tracking: the
// month as "month", each calendar by its id.
class CalendarSidebarView : public QWidget {
    Q_OBJECT

public:
    // The library outlives the view.
    explicit CalendarSidebarView(CalendarLibrary& library, QWidget* parent = nullptr);

    QCalendarWidget& month() const { return *month_; }
    QScrollArea& scrollArea() const { return *scroll_; }
    // One per calendar, in the library's order.
    std::vector<QCheckBox*> calendarBoxes() const;
    // Null while no sync has failed.
    const NoticeLine* failureLine() const;

    // A wall-clock date in the calendar's zone, and the first moment of that date.
    static QDate dateOf(double time, const CalendarDays& calendar);
    static std::optional<double> startOf(const QDate& date, const CalendarDays& calendar);

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    void rebuildCalendars();
    void dayPicked(const QDate& date);

    CalendarLibrary& library_;
    QScrollArea* scroll_;
    QCalendarWidget* month_;
    QVBoxLayout* rows_;
    NoticeLine* failure_;
    std::vector<CalendarRecord> shown_;
    std::vector<QCheckBox*> boxes_;
    bool syncing_ = false; // the picker is being set from the library: nothing goes back to it
};

} // namespace tolmo
