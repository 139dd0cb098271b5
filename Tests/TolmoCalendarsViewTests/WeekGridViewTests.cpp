/*
 * Tests the week grid's geometry and navigation on the sample week, at a fixed size so that chip
 * frames compare as exact numbers: an hour is 52 high, a day column 140 wide and the gutter 52.
 * Button clicks change the library's week at once, while its events follow through Qt's loop and
 * are awaited. The fixture supplies the time, so a test can move today.
 */
#include "SampleCalendars.h"
#include "TolmoCalendars/Views/AllDayRow.h"
#include "TolmoCalendars/Views/HourGrid.h"
#include "TolmoCalendars/Views/WeekGridView.h"

#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <gtest/gtest.h>
#include <map>

using namespace tolmo;
using namespace tolmo::testing;
namespace Grid = tolmo::WeekGridLayout;

namespace {

class WeekGridViewTest : public ::testing::Test {
protected:
    WeekGridViewTest() {
        EXPECT_TRUE(sample.start(BusyWeek::calendars, BusyWeek::events));
        // The scroll bar's width comes on top, which leaves the hour grid 52 + 7 * 140 = 1032 wide
        // and each column exactly 140.
        view.resize(52 + 7 * 140 + view.scrollArea().verticalScrollBar()->sizeHint().width(), 700);
        view.setAttribute(Qt::WA_DontShowOnScreen);
        view.show();
        pumpUntil([] { return false; }, 50);
    }

    // Each chip's title with its frame relative to its day column (0 is the week's first day).
    std::multimap<std::string, std::pair<int, QRectF>> chips() const {
        std::multimap<std::string, std::pair<int, QRectF>> byTitle;
        const double columnWidth = (view.hourGrid().width() - Grid::gutterWidth) / 7;
        for (const auto& chip : view.hourGrid().chips()) {
            // Truncation gives the column: for x = 333, less the gutter's 52, 281 / 140 gives day
            // 2, Wednesday.
            const int day = int((chip.x - Grid::gutterWidth) / columnWidth);
            byTitle.emplace(chip.event.title,
                            std::pair{day, QRectF(chip.x - Grid::gutterWidth - day * columnWidth, chip.y,
                                                  chip.width, chip.height)});
        }
        return byTitle;
    }

    // Zero stands for the sample week's own time. Declared before the view, whose clock function
    // reads it.
    double now = 0;
    SampleCalendars sample{BusyWeek::calendar(), BusyWeek::now()};
    BusyWeek week{sample};
    WeekGridView view{sample.library(), [this] { return now ? now : BusyWeek::now(); }};
};

TEST_F(WeekGridViewTest, LaysTheBusyWeekOutInLanesWithAllDayEventsOnTheirDays) {
    EXPECT_EQ(view.title(), "March 2026");
    ASSERT_EQ(view.hourGrid().width(), 52 + 7 * 140);

    const auto byTitle = chips();
    EXPECT_EQ(byTitle.size(), 15u) << "every timed event, no all-day one";
    EXPECT_EQ(byTitle.count("Stand-up"), 5u);
    // Monday's two meetings overlap: each takes half the column, 2 apart.
    const auto review = byTitle.find("Design review")->second;
    const auto interview = byTitle.find("Interview: backend")->second;
    EXPECT_EQ(review.first, 0);
    // 11:00 is 11 * 52 down, plus 1; an hour and a half is 78 high, less 2. Half a column is 70,
    // less 2 is 68, and the second lane starts at 70 + 1.
    EXPECT_EQ(review.second, QRectF(1, 11 * 52 + 1, 68, 1.5 * 52 - 2));
    EXPECT_EQ(interview.second, QRectF(71, 11.5 * 52 + 1, 68, 52 - 2));
    // Wednesday's planning holds two that overlap each other: three lanes.
    EXPECT_EQ(byTitle.find("Quarterly planning")->second.second.width(), 140.0 / 3 - 2);
    EXPECT_EQ(byTitle.find("Vendor demo")->second.first, 2);

    std::map<int, std::vector<std::string>> allDay;
    const double columnWidth = 140; // as the grid's below: the row keeps the scroll bar's width free
    // A two-day event gives a chip on each day: the offsite stands in columns 3 and 4.
    for (const auto& [frame, title] : view.allDayRow().chips())
        allDay[int((frame.left() - 52) / columnWidth)].push_back(title);
    EXPECT_EQ(allDay, (std::map<int, std::vector<std::string>>{{0, {"Holiday in Berlin"}},
                                                               {3, {"Team offsite", "Ada's birthday"}},
                                                               {4, {"Team offsite"}}}));
    EXPECT_EQ(view.allDayRow().height(), 2 * 18 + 2 + 2 * 2) << "as tall as Thursday's two chips";
}

TEST_F(WeekGridViewTest, MovesBetweenWeeksAndTheNowLineStaysWithToday) {
    const auto line = view.hourGrid().nowLine();
    ASSERT_TRUE(line);
    EXPECT_EQ(*line, QRectF(52 + 2 * 140, 52 * (10 + 20.0 / 60), 140, 1.5));

    view.nextWeekButton().click();
    EXPECT_EQ(sample.library().weekStart(), sample.at(2026, 3, 16));
    EXPECT_FALSE(view.hourGrid().nowLine());
    ASSERT_TRUE(pumpUntil([&] { return sample.library().events().empty(); }));
    EXPECT_TRUE(view.hourGrid().chips().empty());

    view.previousWeekButton().click();
    view.previousWeekButton().click();
    view.previousWeekButton().click();
    // Three weeks back from 16 March. This week ends on 1 March, so a title taken from its last
    // day would differ.
    EXPECT_EQ(sample.library().weekStart(), sample.at(2026, 2, 23));
    EXPECT_EQ(view.title(), "February 2026") << "the month of the week's first day";

    view.todayButton().click();
    EXPECT_EQ(sample.library().weekStart(), sample.at(2026, 3, 9));
    view.todayButton().click();
    EXPECT_EQ(sample.library().weekStart(), sample.at(2026, 3, 9));
    EXPECT_TRUE(pumpUntil([&] { return view.hourGrid().chips().size() == 15; }));

    // Calling minutePassed by hand spares the wait for a real minute; the view must then ask the
    // clock function again.
    now = sample.at(2026, 3, 12, 0, 1);
    view.minutePassed();
    EXPECT_EQ(view.hourGrid().nowLine()->left(), 52 + 3 * 140) << "after midnight the line is in Thursday";
}

TEST_F(WeekGridViewTest, OpensOnTheWorkingHours) {
    const int visible = view.scrollArea().viewport()->height();
    ASSERT_GT(visible, 100);
    // The day is 24 * 52 = 1248 high. The point 0.33 down it, shortly before 08:00, is put 0.33
    // down the visible part: with 600 visible, a value of about 214.
    EXPECT_NEAR(view.scrollArea().verticalScrollBar()->value(), 0.33 * 1248 - 0.33 * visible, 1);
    // Moved off the opening position first, or a jump back to it would go unnoticed.
    view.scrollArea().verticalScrollBar()->setValue(0);
    view.nextWeekButton().click();
    EXPECT_EQ(view.scrollArea().verticalScrollBar()->value(), 0) << "moving between weeks does not scroll";
}

} // namespace
