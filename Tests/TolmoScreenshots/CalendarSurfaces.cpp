// The calendar surface: a busy working week in Berlin with overlapping meetings, a declined meeting, an
// unanswered invitation, an untitled event, a two-day offsite and a holiday, opened on the working hours
// with today's line; the sidebar over the same week, its month marking the week's Monday, a hidden
// calendar and the failure of a sync that could not reach Google.

#include "Surfaces.h"
#include "TolmoCalendars/Views/CalendarSidebarView.h"
#include "TolmoCalendars/Views/WeekGridView.h"
#include "TolmoCalendarsViewTests/SampleCalendars.h"

#include <QVBoxLayout>
#include <memory>

namespace tolmo::screenshots {
namespace {

using testing::BusyWeek;
using testing::SampleCalendars;

class WeekHost : public QWidget {
public:
    WeekHost() {
        sample_.start(BusyWeek::calendars, BusyWeek::events);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new WeekGridView(sample_.library(), [] { return BusyWeek::now(); }));
    }
    QSize sizeHint() const override { return {1000, 720}; }

private:
    SampleCalendars sample_{BusyWeek::calendar(), BusyWeek::now()};
    BusyWeek week_{sample_};
};

const Surface weekGrid{"calendar-week-grid", [] { return std::make_unique<WeekHost>(); }};

class SidebarHost : public QWidget {
public:
    SidebarHost() {
        sample_.start(BusyWeek::calendars, BusyWeek::events);
        sample_.library().setShown(false, sample_.library().calendars()[0]);
        testing::pumpUntil(
            [&] { return sample_.library().failure() && !sample_.library().calendars()[0].isShown; }, 3000);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new CalendarSidebarView(sample_.library()));
    }
    QSize sizeHint() const override { return {260, 460}; }
    bool hasHeightForWidth() const override { return false; }

private:
    SampleCalendars sample_{BusyWeek::calendar(), BusyWeek::now()};
    BusyWeek week_{sample_};
};

const Surface sidebar{"calendar-sidebar", [] { return std::make_unique<SidebarHost>(); }};

} // namespace
} // namespace tolmo::screenshots
