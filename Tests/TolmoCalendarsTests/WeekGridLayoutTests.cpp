/*
 * Checks the geometry of the week grid: where event chips, hour lines and the now line stand in a
 * day's column, which all-day events a date shows, and what title a chip gets. Vertical positions
 * follow the wall clock at 52 units per hour, so they stay aligned on days of 23 or 25 hours.
 * Wall-clock times become instants through localTime() in a given zone, and the results are
 * compared as plain numbers. Chip frames go through a table of cases, while the clock changes,
 * all-day dates and titles have tests of their own.
 */
#include "LocalTime.h"
#include "TolmoCalendars/WeekGridLayout.h"

#include <cmath>
#include <gtest/gtest.h>
#include <unicode/locid.h>

using namespace tolmo;
using namespace tolmo::testing;
namespace Grid = tolmo::WeekGridLayout;

namespace {

// Stands above the code that uses it because objects at namespace scope in one file are
// initialised in the order they are defined.
const CalendarDays berlin = CalendarDays::inZone("Europe/Berlin", icu::Locale("de_DE"));

double at(int month, int day, int hour, int minute = 0) {
    return localTime(berlin, 2025, month, day, hour, minute);
}

EventRecord timed(std::string title, double start, double end) {
    return EventRecord(1, "g-" + title, std::nullopt, title, std::nullopt, start, end, false, std::nullopt);
}

struct Frame {
    double x, y, width, height;
    // Fractions of the day come back to whole pixels only to within rounding.
    friend bool operator==(const Frame& a, const Frame& b) {
        // The tolerance is absolute and far below one unit, so it hides rounding but not a chip
        // that is misplaced by a visible amount.
        const auto near = [](double x, double y) { return std::abs(x - y) < 1e-9; };
        return near(a.x, b.x) && near(a.y, b.y) && near(a.width, b.width) && near(a.height, b.height);
    }
};
std::ostream& operator<<(std::ostream& out, const Frame& f) {
    return out << "{" << f.x << ", " << f.y << ", " << f.width << ", " << f.height << "}";
}

// Copies the four numbers into Frame so that comparing the vectors uses the tolerant equality
// above and failures print readable frames.
std::vector<Frame> framesOf(const std::vector<Grid::ChipFrame>& chips) {
    std::vector<Frame> frames;
    for (const auto& chip : chips)
        frames.push_back({chip.x, chip.y, chip.width, chip.height});
    return frames;
}

struct ChipCase {
    std::string name;
    std::vector<EventRecord> events;
    // Any moment within the day will do; the table passes noon.
    double day;
    double columnWidth;
    std::vector<Frame> frames;
};
std::ostream& operator<<(std::ostream& out, const ChipCase& c) {
    return out << c.name;
}

class ChipFrames : public ::testing::TestWithParam<ChipCase> {};

// A chip is inset by 1 on each side of its slot. With two lanes in a column of 140, each slot is
// 70 wide, which gives chips 68 wide at x = 1 and x = 71. Half an hour is 26 high and leaves 24.
// Ten minutes would leave less than 7, so the floor of 18 applies.
TEST_P(ChipFrames, StandInTheirLanesOneApartWithAFloorOfEighteen) {
    const auto& c = GetParam();
    // Compares whole lists, so a missing, extra or reordered chip fails as well as a misplaced
    // one.
    EXPECT_EQ(framesOf(Grid::chips(c.events, c.day, c.columnWidth, berlin)), c.frames);
}

// Wednesday 14 May 2025 is an ordinary day of 24 hours.
INSTANTIATE_TEST_SUITE_P(OrdinaryDays, ChipFrames,
                         ::testing::Values(ChipCase{"HalfAnHour",
                                                    {timed("Standup", at(5, 14, 9), at(5, 14, 9, 30))},
                                                    at(5, 14, 12),
                                                    140,
                                                    {{1, 9 * 52 + 1, 138, 24}}},
                                           ChipCase{"TenMinutesAndNoneRaisedToEighteen",
                                                    {timed("Call", at(5, 14, 10), at(5, 14, 10, 10)),
                                                     timed("Reminder", at(5, 14, 15), at(5, 14, 15))},
                                                    at(5, 14, 12),
                                                    140,
                                                    {{1, 10 * 52 + 1, 138, 18}, {1, 15 * 52 + 1, 138, 18}}},
                                           ChipCase{"TwoOverlappingShareTheWidth",
                                                    {timed("Review", at(5, 14, 14), at(5, 14, 15)),
                                                     timed("Interview", at(5, 14, 14, 30), at(5, 14, 16))},
                                                    at(5, 14, 12),
                                                    140,
                                                    {{1, 14 * 52 + 1, 68, 50}, {71, 14.5 * 52 + 1, 68, 76}}},
                                           ChipCase{"CrossingMidnightInTheFirstDay",
                                                    {timed("Flight", at(5, 14, 22), at(5, 15, 2))},
                                                    at(5, 14, 12),
                                                    140,
                                                    {{1, 1145, 138, 102}}},
                                           ChipCase{"CrossingMidnightInTheNextDay",
                                                    {timed("Flight", at(5, 14, 22), at(5, 15, 2))},
                                                    at(5, 15, 12),
                                                    140,
                                                    {{1, 1, 138, 102}}}),
                         [](const auto& info) { return info.param.name; });

// The gutter labels hour h by the line at 52 × h in every column; on a day of 23 or 25 hours the chips and
// the now line stand by their wall-clock time too, so they meet the same lines as on the days beside it.
TEST(WeekGridLayout, LabelsHourLinesChipsAndTheNowLineAgreeOnDaysOfTwentyFiveAndTwentyThreeHours) {
    for (int hour = 0; hour < 24; ++hour)
        EXPECT_DOUBLE_EQ(Grid::hourLine(hour), 52 * hour) << hour;
    // Undoes the inset of 1 at top and bottom to get the raw edges, which can then be compared
    // with hour lines. Without a chip it returns -1 for both, so the comparison fails instead of
    // reading an empty list.
    auto chipTopAndBottom = [](double start, double end, double day, const CalendarDays& calendar) {
        const auto chips = Grid::chips({timed("Event", start, end)}, day, 100, calendar);
        EXPECT_EQ(chips.size(), 1u);
        return chips.empty() ? std::pair(-1.0, -1.0)
                             : std::pair(chips[0].y - 1, chips[0].y + chips[0].height + 1);
    };

    // 26 October 2025: 02:00 to 03:00 runs twice (the clocks go back at 01:00 UTC).
    const double longDay = at(10, 26, 12);
    EXPECT_EQ(chipTopAndBottom(at(10, 26, 3), at(10, 26, 4), longDay, berlin),
              std::pair(Grid::hourLine(3), Grid::hourLine(4)));
    EXPECT_DOUBLE_EQ(*Grid::nowLine(at(10, 26, 3), longDay, berlin), Grid::hourLine(3));
    EXPECT_DOUBLE_EQ(*Grid::nowLine(at(10, 26, 23, 59), longDay, berlin), 52 * (23 + 59.0 / 60));
    // Written as instants because the wall-clock time 02:30 names both of them. They are an hour
    // apart but must share one position, 130.
    const double firstHalfPastTwo = 1761438600, secondHalfPastTwo = 1761442200; // 00:30 and 01:30 UTC
    EXPECT_DOUBLE_EQ(*Grid::nowLine(firstHalfPastTwo, longDay, berlin), 52 * 2.5);
    EXPECT_DOUBLE_EQ(*Grid::nowLine(secondHalfPastTwo, longDay, berlin), 52 * 2.5);
    // Four real hours pass between 01:00 and 04:00 here, but the chip spans only the three bands
    // that the clock shows.
    EXPECT_EQ(chipTopAndBottom(at(10, 26, 1), at(10, 26, 4), longDay, berlin),
              std::pair(Grid::hourLine(1), Grid::hourLine(4)));

    // 30 March 2025: 02:00 does not exist; an event across the gap spans its empty band.
    const double shortDay = at(3, 30, 12);
    EXPECT_EQ(chipTopAndBottom(at(3, 30, 3), at(3, 30, 4), shortDay, berlin),
              std::pair(Grid::hourLine(3), Grid::hourLine(4)));
    // Only one real hour lies between 01:30 and 03:30, but the chip reaches from 78 to 182, two
    // bands high.
    EXPECT_EQ(chipTopAndBottom(at(3, 30, 1, 30), at(3, 30, 3, 30), shortDay, berlin),
              std::pair(52 * 1.5, 52 * 3.5));
    EXPECT_DOUBLE_EQ(*Grid::nowLine(at(3, 30, 3), shortDay, berlin), Grid::hourLine(3));
    // An event that covers the whole day fills the column from top to bottom, even though the day
    // has only 23 hours.
    EXPECT_EQ(chipTopAndBottom(at(3, 29, 22), at(3, 31, 1), shortDay, berlin),
              std::pair(0.0, Grid::dayHeight));

    // 8 September 2024 in Santiago begins at 01:00: an event from the evening before starts at that line.
    const auto santiago = CalendarDays::inZone("America/Santiago", icu::Locale("es_CL"));
    const double santiagoMidnight = 1725768000; // 01:00, the day's first moment
    EXPECT_EQ(chipTopAndBottom(santiagoMidnight - 3600, santiagoMidnight + 3600, santiagoMidnight, santiago),
              std::pair(Grid::hourLine(1), Grid::hourLine(2)));
    EXPECT_DOUBLE_EQ(*Grid::nowLine(santiagoMidnight, santiagoMidnight, santiago), Grid::hourLine(1));
}

TEST(WeekGridLayout, TheNowLineStandsOnlyInTodaysColumn) {
    const double now = at(5, 14, 9, 30);
    // The column's day is given by its first moment, which already counts as today. The last check
    // below uses the next midnight, which does not.
    EXPECT_DOUBLE_EQ(*Grid::nowLine(now, at(5, 14, 0), berlin), 9.5 * 52);
    EXPECT_FALSE(Grid::nowLine(now, at(5, 13, 12), berlin));
    EXPECT_FALSE(Grid::nowLine(now, at(5, 15, 0), berlin));
}

TEST(WeekGridLayout, AllDayEventsStandOnTheDatesTheyCoverEndExcluded) {
    // Dates are kept as 00:00 UTC; Monday 12 May 2025 is 1747008000.
    constexpr double monday = 1747008000, day = 86400;
    auto allDay = [](std::string title, double start, double end) {
        return EventRecord(1, "g-" + title, std::nullopt, title, std::nullopt, start, end, true,
                           std::nullopt);
    };
    // Offsite covers the 12th and 13th, because its end on the 14th is excluded, and Holiday
    // covers the 13th alone. Lunch is a timed event on the 13th and must not appear in any list.
    const std::vector<EventRecord> events{allDay("Offsite", monday, monday + 2 * day),
                                          timed("Lunch", at(5, 13, 12), at(5, 13, 13)),
                                          allDay("Holiday", monday + day, monday + 2 * day)};
    auto titles = [&](int date, const CalendarDays& calendar) {
        std::vector<std::string> list;
        // Asks with local noon of the date in the given zone, while the events hold UTC midnights.
        // The layout therefore has to compare dates, not instants.
        for (const auto& event : Grid::allDayEvents(events, localTime(calendar, 2025, 5, date, 12), calendar))
            list.push_back(event.title);
        return list;
    };
    // West of UTC the dates' instants fall on the evening before; the events stay on their own days.
    for (const char* zone : {"Europe/Berlin", "America/Los_Angeles", "Pacific/Auckland"}) {
        // In Los Angeles, Monday's 00:00 UTC is 17:00 on Sunday the 11th. Comparing instants would
        // show Offsite a day early, which the empty list for the 11th rules out.
        const CalendarDays calendar = CalendarDays::inZone(zone, icu::Locale("en_US"));
        EXPECT_EQ(titles(11, calendar), std::vector<std::string>{}) << zone;
        EXPECT_EQ(titles(12, calendar), std::vector<std::string>{"Offsite"}) << zone;
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments. The order of the titles follows the input.
        EXPECT_EQ(titles(13, calendar), (std::vector<std::string>{"Offsite", "Holiday"})) << zone;
        EXPECT_EQ(titles(14, calendar), std::vector<std::string>{}) << zone;
    }
}

TEST(WeekGridLayout, AnEmptyTitleReadsNoTitleAndBlanksStay) {
    EXPECT_EQ(Grid::title(timed("", 0, 1)), "(No title)");
    // Blanks are not trimmed: only a truly empty title gets the replacement text.
    EXPECT_EQ(Grid::title(timed("  ", 0, 1)), "  ");
}

} // namespace
