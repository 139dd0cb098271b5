/*
 * Checks how DayLayout::placements sorts a day's timed events into side-by-side lanes and gives
 * them a top and height as fractions of that day. A table row states events in wall-clock times;
 * record() turns them into instants in the row's zone, and the parameterised test compares the
 * result with the row's expected lanes and hours. Expected positions are hours elapsed since
 * midnight divided by the real length of the day, so the rows on clock-change days use 23 or 25
 * instead of 24. Two further tests cover the day after a change and a day that cannot be formed.
 */
#include "LocalTime.h"
#include "TolmoCalendars/DayLayout.h"

#include <gtest/gtest.h>
#include <unicode/locid.h>

using namespace tolmo;
using namespace tolmo::testing;

namespace {

// A wall-clock time relative to the laid-out day: `day` -1 is the day before, 1 the day after.
struct Clock {
    int hour;
    int minute = 0;
    // Added to the day of the month in record(), so {0, 0, 1} is the midnight that ends the day,
    // while {0} is the one that starts it.
    int day = 0;
};

struct Event {
    std::string title;
    Clock start;
    Clock end;
    bool isAllDay = false;
};

// Top and height in hours after the day's start, over a day of `dayHours`.
struct Expected {
    // Topics are compared by title and position, so the rows stand in the order the layout must
    // return, which can differ from the input order.
    std::string title;
    std::int64_t lane;
    std::int64_t lanes;
    // Elapsed time, not the hour on the clock: on the Berlin day of 23 hours, lunch at 12:00 has
    // 11 here.
    double topHours;
    // Only the part inside the day counts, so an event from 22:00 to 02:00 has 2. A zero-length
    // event has 0, and the test itself applies the minimum height.
    double heightHours;
};

struct Date {
    int year, month, day;
};

struct Case {
    std::string name;
    std::vector<Event> events;
    std::vector<Expected> placements;
    const char* zone = "Europe/Berlin";
    Date date = {2025, 5, 14};
    double dayHours = 24;
};

// Test failures print the row's name through this operator. It must stay in the namespace of Case
// so that GoogleTest finds it by argument-dependent lookup.
std::ostream& operator<<(std::ostream& out, const Case& c) { return out << c.name; }

EventRecord record(const CalendarDays& days, const Date& date, const Event& event) {
    const auto at = [&](const Clock& clock) {
        return localTime(days, date.year, date.month, date.day + clock.day, clock.hour, clock.minute);
    };
    return EventRecord(1, "g-" + event.title, std::nullopt, event.title, std::nullopt, at(event.start),
                       at(event.end), event.isAllDay, std::nullopt);
}

class DayLayoutTable : public ::testing::TestWithParam<Case> {};

TEST_P(DayLayoutTable, PlacesEventsInLanesOverTheRealDay) {
    const Case& c = GetParam();
    const auto days = CalendarDays::inZone(c.zone, icu::Locale("en_GB"));
    std::vector<EventRecord> events;
    for (const auto& event : c.events)
        events.push_back(record(days, c.date, event));

    // The day is passed as 13:00 rather than midnight, so the layout has to find the day's start
    // and end by itself.
    const auto placements = DayLayout::placements(events, localTime(days, c.date.year, c.date.month, c.date.day, 13),
                                                  days);

    // A fatal check, because the loop below indexes both lists with the same i.
    ASSERT_EQ(placements.size(), c.placements.size());
    for (std::size_t i = 0; i < placements.size(); ++i) {
        SCOPED_TRACE("placement " + std::to_string(i));
        const auto& placement = placements[i];
        const auto& expected = c.placements[i];
        EXPECT_EQ(placement.event.title, expected.title);
        EXPECT_EQ(placement.lane, expected.lane);
        EXPECT_EQ(placement.lanes, expected.lanes);
        // The height is end minus top, so it may differ from the exact ratio in the last bits.
        EXPECT_NEAR(placement.top, expected.topHours / c.dayHours, 1e-12);
        EXPECT_NEAR(placement.height, std::max(DayLayout::minimumHeight, expected.heightHours / c.dayHours),
                    1e-12);
    }
}

// Two rows carry the lane rules. In FreedLaneIsTakenAgain, B leaves lane 1 at 10:00 and C,
// starting at that moment, takes it, so the cluster stays two lanes wide. In
// ClusterRunsToTheLatestEndSoFar, C starts at 10:30, after A has ended, but B runs until 11:00; C
// therefore joins the same cluster and reuses lane 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, DayLayoutTable,
    ::testing::Values(
        Case{"Empty", {}, {}},
        Case{"NothingTouchesTheDay",
             {{"Yesterday", {9, 0, -1}, {10, 0, -1}}, {"EndsAtMidnight", {23, 0, -1}, {0}},
              {"StartsAtDayEnd", {0, 0, 1}, {1, 0, 1}}, {"ZeroLengthAtDayStart", {0}, {0}}},
             {}},
        Case{"AllDayEventsAreLeftOut",
             {{"Holiday", {0}, {0, 0, 1}, true}, {"Standup", {9}, {9, 15}}},
             {{"Standup", 0, 1, 9, 0.25}}},
        Case{"AdjoiningEventsFormTwoClusters",
             {{"A", {9}, {10}}, {"B", {10}, {11}}},
             {{"A", 0, 1, 9, 1}, {"B", 0, 1, 10, 1}}},
        Case{"FreedLaneIsTakenAgain",
             {{"A", {9}, {11}}, {"B", {9, 30}, {10}}, {"C", {10}, {10, 30}}},
             {{"A", 0, 2, 9, 2}, {"B", 1, 2, 9.5, 0.5}, {"C", 1, 2, 10, 0.5}}},
        Case{"ClusterRunsToTheLatestEndSoFar",
             {{"C", {10, 30}, {11, 30}}, {"B", {9, 30}, {11}}, {"A", {9}, {10}}},
             {{"A", 0, 2, 9, 1}, {"B", 1, 2, 9.5, 1.5}, {"C", 0, 2, 10.5, 1}}},
        Case{"LongerOfEqualStartsComesFirst",
             {{"Short", {9}, {9, 30}}, {"Long", {9}, {11}}},
             {{"Long", 0, 2, 9, 2}, {"Short", 1, 2, 9, 0.5}}},
        Case{"IdenticalEventsKeepInputOrder",
             {{"First", {14}, {15}}, {"Second", {14}, {15}}, {"Third", {14}, {15}}},
             {{"First", 0, 3, 14, 1}, {"Second", 1, 3, 14, 1}, {"Third", 2, 3, 14, 1}}},
        Case{"ZeroLengthEventGetsTheMinimumHeight", {{"Reminder", {10}, {10}}}, {{"Reminder", 0, 1, 10, 0}}},
        Case{"EventIntoTheNextDay", {{"Night", {22}, {2, 0, 1}}}, {{"Night", 0, 1, 22, 2}}},
        // Begun the day before: shown from the top, yet clustered by its real start, so it comes first.
        Case{"EventFromTheDayBefore",
             {{"Early", {1}, {2}}, {"Night", {22, 0, -1}, {2}}},
             {{"Night", 0, 2, 0, 2}, {"Early", 1, 2, 1, 1}}},
        // The clocks go forward at 02:00: midnight to noon is 11 hours.
        Case{"BerlinDayOf23Hours",
             {{"Lunch", {12}, {13}}, {"Late", {23}, {0, 0, 1}}},
             {{"Lunch", 0, 1, 11, 1}, {"Late", 0, 1, 22, 1}},
             "Europe/Berlin", {2025, 3, 30}, 23},
        Case{"BerlinDayOf25Hours",
             {{"Lunch", {12}, {13}}, {"Late", {23}, {0, 0, 1}}},
             {{"Lunch", 0, 1, 13, 1}, {"Late", 0, 1, 24, 1}},
             "Europe/Berlin", {2025, 10, 26}, 25},
        Case{"NewYorkDayOf23Hours",
             {{"Lunch", {12}, {13}}, {"Night", {22}, {2, 0, 1}}},
             {{"Lunch", 0, 1, 11, 1}, {"Night", 0, 1, 21, 2}},
             "America/New_York", {2025, 3, 9}, 23},
        Case{"NewYorkDayOf25Hours",
             {{"Lunch", {12}, {13}}, {"Night", {22}, {2, 0, 1}}},
             {{"Lunch", 0, 1, 13, 1}, {"Night", 0, 1, 23, 2}},
             "America/New_York", {2025, 11, 2}, 25}),
    [](const auto& info) { return info.param.name; });

TEST(DayLayout, DayAfterTheChangeStartsAtItsOwnMidnight) {
    // The night event of the 25-hour day ends at 02:00 on the next, ordinary day.
    const auto days = CalendarDays::inZone("America/New_York", icu::Locale("en_US"));
    const Date change{2025, 11, 2};
    const auto night = record(days, change, {"Night", {22}, {2, 0, 1}});
    const auto placements = DayLayout::placements({night}, localTime(days, 2025, 11, 3, 9), days);
    ASSERT_EQ(placements.size(), 1u);
    // The placement carries the whole event with its real start on the evening before; only top
    // and height are cut to the day.
    EXPECT_EQ(placements[0].event, night);
    EXPECT_EQ(placements[0].top, 0);
    EXPECT_NEAR(placements[0].height, 2.0 / 24, 1e-12);
}

// NaN is no moment in time, so there are no day bounds to lay the event out against. The expected
// answer is an empty list, not an exception.
TEST(DayLayout, DayTheCalendarCannotFormIsEmpty) {
    const auto days = CalendarDays::inZone("UTC", icu::Locale("en_GB"));
    EventRecord event(1, "g", std::nullopt, "A", std::nullopt, 0, 3600, false, std::nullopt);
    EXPECT_TRUE(DayLayout::placements({event}, std::numeric_limits<double>::quiet_NaN(), days).empty());
}

} // namespace
