#include "LocalTime.h"
#include "TolmoCalendars/CalendarDays.h"

#include <gtest/gtest.h>
#include <ostream>
#include <unicode/locid.h>

using namespace tolmo;
using namespace tolmo::testing;

namespace {

constexpr double hour = 3600;

struct Date {
    int year, month, day;
};

struct ClockChange {
    const char* zone;
    const char* locale;
    Date inside;
    Date weekStart;
    Date nextWeekStart;
    double weekHours;
    Date changeDay;
    double changeDayHours;
};

// Test listings name a case by its zone and date, not by a dump of its bytes.
void PrintTo(const ClockChange& c, std::ostream* out) {
    *out << c.zone << " " << c.inside.year << "-" << c.inside.month << "-" << c.inside.day;
}

class CalendarDaysClockChange : public ::testing::TestWithParam<ClockChange> {};

TEST_P(CalendarDaysClockChange, WeekAndDayHaveTheirRealLength) {
    const auto& c = GetParam();
    const auto days = CalendarDays::inZone(c.zone, icu::Locale(c.locale));
    const auto week = days.week(localTime(days, c.inside.year, c.inside.month, c.inside.day, 15, 30));
    ASSERT_TRUE(week);
    EXPECT_EQ(week->start, localTime(days, c.weekStart.year, c.weekStart.month, c.weekStart.day));
    EXPECT_EQ(week->end, localTime(days, c.nextWeekStart.year, c.nextWeekStart.month, c.nextWeekStart.day));
    EXPECT_EQ(week->length(), c.weekHours * hour);

    const auto day = days.day(localTime(days, c.changeDay.year, c.changeDay.month, c.changeDay.day, 12));
    ASSERT_TRUE(day);
    EXPECT_EQ(day->start, localTime(days, c.changeDay.year, c.changeDay.month, c.changeDay.day));
    EXPECT_EQ(day->length(), c.changeDayHours * hour);

    // The seven days each begin at their own midnight, the clock change notwithstanding.
    const auto starts = days.days(week->start);
    ASSERT_EQ(starts.size(), 7u);
    for (int offset = 0; offset < 7; ++offset) {
        const auto expected = days.startOfDay(starts[offset] + 12 * hour);
        ASSERT_TRUE(expected);
        EXPECT_EQ(starts[offset], *expected) << "day " << offset;
    }
    EXPECT_EQ(days.addingWeeks(week->start, 1), week->end);
}

// An event in the last hour of a 169-hour week lies past a fixed 604,800 seconds and must still belong to it;
// one in the first hour of the next week must not.
TEST_P(CalendarDaysClockChange, LastHourOfTheWeekBelongsToIt) {
    const auto& c = GetParam();
    const auto days = CalendarDays::inZone(c.zone, icu::Locale(c.locale));
    const auto week = days.week(localTime(days, c.inside.year, c.inside.month, c.inside.day, 9));
    ASSERT_TRUE(week);
    const double lastHour = week->end - hour / 2;
    EXPECT_EQ(days.week(lastHour), week);
    EXPECT_NE(days.week(week->end), week);
    EXPECT_EQ(days.week(week->end)->start, week->end);
}

INSTANTIATE_TEST_SUITE_P(
    BerlinAndNewYork, CalendarDaysClockChange,
    ::testing::Values(
        // Berlin weeks begin on Monday; the clocks go forward on 2025-03-30 and back on 2025-10-26.
        ClockChange{"Europe/Berlin", "de_DE", {2025, 3, 27}, {2025, 3, 24}, {2025, 3, 31}, 167, {2025, 3, 30}, 23},
        ClockChange{"Europe/Berlin", "de_DE", {2025, 10, 26}, {2025, 10, 20}, {2025, 10, 27}, 169, {2025, 10, 26}, 25},
        // New York weeks begin on Sunday; the clocks go forward on 2025-03-09 and back on 2025-11-02.
        ClockChange{"America/New_York", "en_US", {2025, 3, 12}, {2025, 3, 9}, {2025, 3, 16}, 167, {2025, 3, 9}, 23},
        ClockChange{"America/New_York", "en_US", {2025, 11, 8}, {2025, 11, 2}, {2025, 11, 9}, 169, {2025, 11, 2}, 25},
        // A week without a change is exactly seven days.
        ClockChange{"America/New_York", "en_US", {2025, 6, 11}, {2025, 6, 8}, {2025, 6, 15}, 168, {2025, 6, 11}, 24}));

struct MidnightChange {
    const char* zone;
    const char* date; // for the listing
    double probe;     // a time in that day
    double start;
    double end;
};

void PrintTo(const MidnightChange& c, std::ostream* out) { *out << c.zone << " " << c.date; }

class CalendarDaysMidnightChange : public ::testing::TestWithParam<MidnightChange> {};

// Where the clocks change at midnight, a day runs from its first moment to the next day's first moment:
// from 01:00 when midnight is skipped, from the first of two midnights when it comes twice.
TEST_P(CalendarDaysMidnightChange, DayRunsFromItsFirstMomentToTheNextDays) {
    const auto& c = GetParam();
    const auto days = CalendarDays::inZone(c.zone, icu::Locale("en_GB"));
    EXPECT_EQ(days.startOfDay(c.probe), c.start);
    EXPECT_EQ(days.day(c.probe), (TimeInterval{c.start, c.end}));
    EXPECT_EQ(days.day(c.end)->start, c.end);
    EXPECT_EQ(days.day(c.start - 1)->end, c.start);
}

// The instants are those of the transitions in ICU's zone data (Egypt's last ones there are of 2014).
INSTANTIATE_TEST_SUITE_P(
    SkippedAndRepeatedMidnights, CalendarDaysMidnightChange,
    ::testing::Values(
        // 00:00 becomes 01:00: a day of 23 hours from 01:00.
        MidnightChange{"Africa/Cairo", "2014-05-16", 1400223600, 1400191200, 1400274000},
        MidnightChange{"America/Santiago", "2024-09-08", 1725800400, 1725768000, 1725850800},
        MidnightChange{"America/Havana", "2024-03-10", 1710079200, 1710046800, 1710129600},
        MidnightChange{"Asia/Beirut", "2024-03-31", 1711868400, 1711836000, 1711918800},
        // 01:00 becomes 00:00 again: a day of 25 hours from the first midnight, probed in its first hour.
        MidnightChange{"America/Havana", "2024-11-03", 1730608200, 1730606400, 1730696400},
        // 24:00 becomes 23:00: the day before lasts 25 hours, the next begins at its one midnight.
        MidnightChange{"Africa/Cairo", "2014-09-25", 1411653600, 1411592400, 1411682400},
        MidnightChange{"America/Santiago", "2024-04-06", 1712415600, 1712372400, 1712462400},
        MidnightChange{"Asia/Beirut", "2024-10-26", 1729933200, 1729890000, 1729980000}));

// A week that begins on a day without a midnight still has its other days and its end at midnights.
TEST(CalendarDays, WeekBeginningWhereMidnightIsSkipped) {
    const auto days = CalendarDays::inZone("America/Santiago", icu::Locale("en_US")); // weeks from Sunday
    const double sunday = 1725768000; // 2024-09-08 01:00, the first moment of the day
    const double monday = 1725850800; // 2024-09-09 00:00
    const auto week = days.week(monday + 36 * hour);
    EXPECT_EQ(week, (TimeInterval{sunday, monday + 6 * 24 * hour}));
    std::vector<double> expected{sunday};
    for (int offset = 0; offset < 6; ++offset)
        expected.push_back(monday + offset * 24 * hour);
    EXPECT_EQ(days.days(sunday), expected);
}

TEST(CalendarDays, WeekStartFollowsTheLocale) {
    // Wednesday 2025-03-05 afternoon.
    const auto monday = CalendarDays::inZone("UTC", icu::Locale("de_DE"));
    const auto sunday = CalendarDays::inZone("UTC", icu::Locale("en_US"));
    EXPECT_EQ(monday.week(localTime(monday, 2025, 3, 5, 16))->start, localTime(monday, 2025, 3, 3));
    EXPECT_EQ(sunday.week(localTime(sunday, 2025, 3, 5, 16))->start, localTime(sunday, 2025, 3, 2));
    // Moving back one week from Monday 2025-03-03.
    EXPECT_EQ(monday.addingWeeks(localTime(monday, 2025, 3, 3), -1), localTime(monday, 2025, 2, 24));
}

TEST(CalendarDays, TimesTheCalendarCannotFormAnswerNothing) {
    const auto days = CalendarDays::inZone("Europe/Berlin", icu::Locale("de_DE"));
    for (double time : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1e300}) {
        EXPECT_FALSE(days.startOfDay(time)) << time;
        EXPECT_FALSE(days.day(time)) << time;
        EXPECT_FALSE(days.week(time)) << time;
        EXPECT_TRUE(days.days(time).empty()) << time;
    }
}

} // namespace

namespace {

// An all-day event keeps its dates: 9 March 2025 is 9 March wherever it is shown, however long that day is.
TEST(CalendarDays, AllDayDatesBecomeTheLocalDays) {
    const double march9 = 1741478400;  // 2025-03-09T00:00:00Z
    const double march10 = 1741564800; // 2025-03-10T00:00:00Z
    for (const char* zone : {"America/New_York", "Europe/Berlin", "Pacific/Auckland", "America/Los_Angeles"}) {
        SCOPED_TRACE(zone);
        const auto days = CalendarDays::inZone(zone, icu::Locale("en_US"));
        const auto span = days.allDaySpan(march9, march10);
        ASSERT_TRUE(span);
        EXPECT_EQ(span->start, localTime(days, 2025, 3, 9));
        EXPECT_EQ(span->end, localTime(days, 2025, 3, 10));
    }
    const auto newYork = CalendarDays::inZone("America/New_York", icu::Locale("en_US"));
    EXPECT_EQ(newYork.allDaySpan(march9, march10)->length(), 23 * hour);
    EXPECT_FALSE(newYork.allDaySpan(std::numeric_limits<double>::quiet_NaN(), march10));
}

// The dates are Gregorian whatever calendar the user reads them in.
TEST(CalendarDays, AllDayDatesAreGregorianInEveryCalendar) {
    const double march16 = 1773619200; // 2026-03-16T00:00:00Z
    for (const char* locale :
         {"en_GB", "he_IL@calendar=hebrew", "th_TH@calendar=buddhist", "ja_JP@calendar=japanese"}) {
        const auto days = CalendarDays::inZone("Asia/Jerusalem", icu::Locale(locale));
        const auto span = days.allDaySpan(march16, march16 + 24 * hour);
        ASSERT_TRUE(span) << locale;
        EXPECT_EQ(span->start, 1773612000) << locale; // 2026-03-16 00:00 in Jerusalem
        EXPECT_EQ(span->length(), 24 * hour) << locale;
    }
}

} // namespace
