// The calendar surface: a busy working week in Berlin with overlapping meetings, a declined meeting, an
// unanswered invitation, an untitled event, a two-day offsite and a holiday, opened on the working hours
// with today's line.

#include "Surfaces.h"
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

} // namespace
} // namespace tolmo::screenshots
