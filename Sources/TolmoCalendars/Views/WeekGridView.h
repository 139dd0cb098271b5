#pragma once

#include "TolmoCalendars/CalendarLibrary.h"

#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QScrollArea;
class QTimer;
class QToolButton;

namespace tolmo {

class AllDayRow;
class HourGrid;
class WeekDayHeads;
struct WeekGridContext;

// The calendar surface: one week of the library's shown calendars. A header names the month and moves
// between weeks, heads name the days, a row holds the all-day events, and a scrolling grid of 24 hours holds
// the timed ones in lanes with a line at the current time, moved each minute. It shows what the library
// holds and changes nothing but the week on show.
class WeekGridView : public QWidget {
    Q_OBJECT

public:
    using Now = std::function<double()>;

    // The library outlives the view.
    explicit WeekGridView(CalendarLibrary& library, QWidget* parent = nullptr);
    // `now` is the time in seconds since 1970 (the system's clock in the application).
    WeekGridView(CalendarLibrary& library, Now now, QWidget* parent = nullptr);
    ~WeekGridView() override;

    QString title() const;
    QToolButton& previousWeekButton() const { return *previous_; }
    QPushButton& todayButton() const { return *today_; }
    QToolButton& nextWeekButton() const { return *next_; }
    QScrollArea& scrollArea() const { return *scroll_; }
    const HourGrid& hourGrid() const { return *grid_; }
    const AllDayRow& allDayRow() const { return *allDay_; }
    // Redraws the current time's line; the view calls it at each minute boundary.
    void minutePassed();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void scrollToWorkingHours();
    void scheduleMinute();
    void alignHeads();

    std::unique_ptr<WeekGridContext> context_;
    QLabel* title_;
    QToolButton* previous_;
    QPushButton* today_;
    QToolButton* next_;
    WeekDayHeads* heads_;
    AllDayRow* allDay_;
    QScrollArea* scroll_;
    HourGrid* grid_;
    QTimer* minute_;
};

} // namespace tolmo
