/*
 * Tests the calendar sidebar against a live library: the month, the checkboxes, the failure
 * sentence and the colours. Events and ticks travel through the store and come back through
 * observations on Qt's loop, so they are awaited with pumpUntil, while the library's week is
 * checked right after the call. The last two tests use no library and check date conversion and
 * colour parsing alone.
 */
#include "SampleCalendars.h"
#include "TolmoCalendars/Views/CalendarColour.h"
#include "TolmoCalendars/Views/CalendarSidebarView.h"
#include "TolmoCommon/Views/NoticeLine.h"
#include "TolmoCommon/Views/SidebarRows.h"
#include "TolmoCommon/Views/WindowAppearance.h"
#include "TolmoCommon/Views/WindowPalette.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <gtest/gtest.h>

using namespace tolmo;
using namespace tolmo::testing;

namespace {

// Members are built in the order declared: the library, the week written to its store, then the
// view. They go in reverse, so the view is gone before the library stops.
class CalendarSidebarViewTest : public ::testing::Test {
protected:
    CalendarSidebarViewTest() {
        EXPECT_TRUE(sample.start(BusyWeek::calendars, BusyWeek::events));
        view.resize(260, 600);
        view.setAttribute(Qt::WA_DontShowOnScreen);
        view.show();
        // The condition never holds, so the loop runs for the full 30 ms after the view is shown.
        pumpUntil([] { return false; }, 30);
    }
    std::vector<std::string> names() const {
        std::vector<std::string> list;
        for (const QCheckBox* box : view.calendarBoxes())
            list.push_back(box->text().toStdString() + (box->isChecked() ? " [x]" : " [ ]"));
        return list;
    }

    SampleCalendars sample{BusyWeek::calendar(), BusyWeek::now()};
    BusyWeek week{sample};
    CalendarSidebarView view{sample.library()};
};

TEST_F(CalendarSidebarViewTest, PickingADayShowsItsWeekAndTheMonthMarksTheWeeksFirstDay) {
    EXPECT_EQ(view.month().selectedDate(), QDate(2026, 3, 9));
    EXPECT_EQ(view.month().firstDayOfWeek(), Qt::Monday) << "a British calendar's week";

    view.month().setSelectedDate(QDate(2026, 3, 19)); // a Thursday, as a click picks it
    EXPECT_EQ(sample.library().weekStart(), sample.at(2026, 3, 16));
    EXPECT_EQ(view.month().selectedDate(), QDate(2026, 3, 16));

    // The week grid's own buttons move the month's mark too.
    sample.library().moveWeek(3);
    // 16 March plus 21 days is 6 April. Berlin's clocks go forward on 29 March, so steps of fixed
    // 24-hour days would miss the week's midnight.
    ASSERT_TRUE(pumpUntil([&] { return view.month().selectedDate() == QDate(2026, 4, 6); }));
}

TEST_F(CalendarSidebarViewTest, ACheckboxFollowsTheStoreAndTheCalendarsEventsLeaveTheWeek) {
    EXPECT_EQ(names(), (std::vector<std::string>{"Birthdays [x]", "Family [x]", "Work [x]"}));
    // Boxes stand by name, not in stored order: Work, stored first, is at index 2. Its row is
    // identified by the calendar's id.
    EXPECT_TRUE(SidebarRows::identity(*view.calendarBoxes()[2]) == SidebarRowID(week.work));
    EXPECT_TRUE(SidebarRows::identity(view.month()) == SidebarRowID(std::string("month")));

    view.calendarBoxes()[2]->click();
    ASSERT_TRUE(pumpUntil([&] { return names().back() == "Work [ ]"; }));
    // Work holds 14 of the 18 events, the offsite included.
    EXPECT_TRUE(pumpUntil([&] { return sample.library().events().size() == 4; }))
        << "the family's three and the birthday are left";
    view.calendarBoxes()[2]->click();
    EXPECT_TRUE(pumpUntil([&] { return sample.library().events().size() == BusyWeek::events; }));
}

TEST_F(CalendarSidebarViewTest, CalendarsOfTwoAccountsStandInOneSectionAndAFailedSyncShowsItsSentence) {
    const auto other = sample.addAccount("ada.home@example.com");
    sample.setCalendars(other, {CalendarRecord(other, "work2", "Work", "#d08a1d", true)});
    ASSERT_TRUE(pumpUntil([&] { return view.calendarBoxes().size() == 4; }));
    EXPECT_EQ(names(), (std::vector<std::string>{"Birthdays [x]", "Family [x]", "Work [x]", "Work [x]"}));

    // Every account's Google is out of reach here.
    ASSERT_TRUE(pumpUntil([&] { return view.failureLine() != nullptr; }));
    EXPECT_EQ(view.failureLine()->text().toStdString(), *sample.library().failure());
    EXPECT_TRUE(view.failureLine()->text().startsWith("Could not read the calendars: "));
}

TEST_F(CalendarSidebarViewTest, TheMonthsTitleTakesTheWindowsTextColourInEitherTheme) {
    // Qt gives the bar this object name inside QCalendarWidget and draws the month and year in
    // HighlightedText. Without a child of that name the lookup gives null.
    const auto titleColour = [&] {
        auto* bar = view.month().findChild<QWidget*>(QStringLiteral("qt_calendar_navigationbar"));
        return bar->palette().color(QPalette::HighlightedText);
    };
    EXPECT_EQ(titleColour(), view.palette().color(QPalette::WindowText));
    for (const Appearance appearance : {Appearance::dark, Appearance::light}) {
        WindowAppearance::apply(appearance);
        const QColor text = WindowPalette::of(appearance).color(QPalette::WindowText);
        EXPECT_TRUE(pumpUntil([&] { return titleColour() == text; }, 2000)) << int(appearance);
    }
}

TEST(CalendarSidebarDates, CrossToTheGregorianMonthWhateverTheUsersCalendar) {
    // 2026-03-16 00:00 in Jerusalem, in a Hebrew and a Buddhist calendar as in a Gregorian one.
    for (const char* locale : {"en_GB", "he_IL@calendar=hebrew", "th_TH@calendar=buddhist"}) {
        // A Buddhist calendar calls 2026 the year 2569, so QDate's year handed to it unconverted
        // would land centuries away.
        const CalendarDays calendar = CalendarDays::inZone("Asia/Jerusalem", icu::Locale(locale));
        const auto start = CalendarSidebarView::startOf(QDate(2026, 3, 16), calendar);
        ASSERT_TRUE(start) << locale;
        // Jerusalem is two hours ahead of UTC here: this is 15 March, 22:00 UTC.
        EXPECT_EQ(*start, 1773612000) << locale;
        EXPECT_EQ(CalendarSidebarView::dateOf(*start + 23 * 3600, calendar), QDate(2026, 3, 16)) << locale;
    }
}

TEST(CalendarColour, ReadsSixHexDigitsWithOrWithoutTheMarkAndFallsBackToTheAccent) {
    QWidget widget;
    const QColor accent = widget.palette().color(QPalette::Highlight);
    struct Case {
        const char* text;
        QColor colour;
    };
    // 0x3b, 0x6b and 0xf0 are 59, 107 and 240. Five or eight digits give the accent, and so does
    // blue, though QColor itself knows that name.
    for (const Case& c : {Case{"#3b6bf0", QColor(59, 107, 240)}, Case{"3b6bf0", QColor(59, 107, 240)},
                          Case{"#3B6BF0", QColor(59, 107, 240)}, Case{"#3b6bf", accent},
                          Case{"#3b6bf0ff", accent}, Case{"blue", accent}, Case{"", accent}})
        EXPECT_EQ(CalendarColour::of(c.text, widget).rgb(), c.colour.rgb()) << c.text;
}

} // namespace
