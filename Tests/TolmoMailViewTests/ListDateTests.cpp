/*
 * Checks the short date text of a message list: a time for today, "Yesterday", a weekday for two
 * to six days back, and a date for anything older or in the future. The choice rests on calendar
 * days in the calendar's time zone, not on elapsed hours, so the cases sit close to midnight, to
 * zone borders and to clock changes. Instants go in as seconds since 1970, worked out by a
 * separate ICU calendar, which keeps the expected values readable as wall-clock times.
 */
#include "TolmoMail/MessageList/ListDate.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <string>
#include <unicode/calendar.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

namespace tolmo {
namespace {

// ICU's createInstance takes ownership of the time zone, so it must not be deleted here. The
// caller owns the calendar.
std::unique_ptr<icu::Calendar> calendarIn(const char* zone) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Calendar> calendar(
        icu::Calendar::createInstance(icu::TimeZone::createTimeZone(zone), icu::Locale("en_US"), status));
    EXPECT_TRUE(U_SUCCESS(status));
    return calendar;
}

// Seconds since 1970 of a wall-clock time in `zone`.
double at(const char* zone, int year, int month, int day, int hour, int minute) {
    UErrorCode status = U_ZERO_ERROR;
    icu::GregorianCalendar calendar(icu::TimeZone::createTimeZone(zone), status);
    // A new calendar starts at the current time. Without this its milliseconds would remain, as
    // set() does not touch them.
    calendar.clear();
    // ICU counts months from 0, so March goes in as 2.
    calendar.set(year, month - 1, day, hour, minute, 0);
    const double milliseconds = calendar.getTime(status);
    EXPECT_TRUE(U_SUCCESS(status));
    return milliseconds / 1000;
}

constexpr const char* newYork = "America/New_York";

// One row of a table; the time zone test also uses the name as the zone to build the calendar for.
struct Case {
    const char* name;
    double date;
    double now;
    std::string text;
};

TEST(ListDate, ChoosesByCalendarDay) {
    // The calendar is a temporary that is gone after this statement, so ListDate can't depend on
    // that object in the calls below.
    const ListDate dates(*calendarIn(newYork), icu::Locale("en_US"));
    const double friday = at(newYork, 2025, 3, 14, 12, 0);
    for (const Case& c : {
             Case{"earlier today", at(newYork, 2025, 3, 14, 0, 5), friday, "12:05\u202FAM"},
             Case{"later today", at(newYork, 2025, 3, 14, 14, 5), friday, "2:05\u202FPM"},
             Case{"yesterday", at(newYork, 2025, 3, 13, 9, 0), friday, "Yesterday"},
             Case{"two days ago", at(newYork, 2025, 3, 12, 23, 59), friday, "Wednesday"},
             Case{"six days ago", at(newYork, 2025, 3, 8, 0, 0), friday, "Saturday"},
             Case{"seven days ago", at(newYork, 2025, 3, 7, 23, 59), friday, "3/7/2025"},
             Case{"years ago", at(newYork, 1999, 12, 31, 8, 0), friday, "12/31/1999"},
             Case{"tomorrow", at(newYork, 2025, 3, 15, 0, 0), friday, "3/15/2025"},
             Case{"next year", at(newYork, 2026, 1, 2, 0, 0), friday, "1/2/2026"},
         })
        EXPECT_EQ(dates.text(c.date, c.now), c.text) << c.name;
}

TEST(ListDate, MidnightTurnsTodayIntoYesterday) {
    const ListDate dates(*calendarIn(newYork), icu::Locale("en_US"));
    const double sent = at(newYork, 2025, 3, 13, 23, 50);
    EXPECT_EQ(dates.text(sent, at(newYork, 2025, 3, 13, 23, 59)), "11:50\u202FPM");
    // Ten minutes later, still well under a day.
    EXPECT_EQ(dates.text(sent, at(newYork, 2025, 3, 14, 0, 0)), "Yesterday");
    // Two midnights have passed since the 13th, so the weekday takes over from "Yesterday".
    EXPECT_EQ(dates.text(sent, at(newYork, 2025, 3, 15, 23, 59)), "Thursday");
}

TEST(ListDate, DaysAreCountedInTheCalendarsTimeZone) {
    // One pair of instants: 03:00 and 12:00 UTC on 14 March 2025.
    const double sent = at("UTC", 2025, 3, 14, 3, 0);
    const double now = at("UTC", 2025, 3, 14, 12, 0);
    // The same nine hours cross midnight in some zones and not in others. Tokyo is at UTC+9, so
    // the pair reads 12:00 and 21:00 on the 14th and gives a time; Kolkata, at UTC+5:30, reads
    // 8:30 and 17:30.
    for (const Case& c : {
             Case{"UTC", sent, now, "3:00\u202FAM"},
             Case{newYork, sent, now, "Yesterday"}, // 23:00 on the 13th against 08:00 on the 14th
             Case{"Asia/Tokyo", sent, now, "12:00\u202FPM"},
             Case{"Pacific/Kiritimati", sent, now,
                  "Yesterday"},                                 // 17:00 on the 14th against 02:00 on the 15th
             Case{"Pacific/Pago_Pago", sent, now, "Yesterday"}, // 16:00 on the 13th against 01:00 on the 14th
             Case{"Asia/Kolkata", sent, now, "8:30\u202FAM"},
         }) {
        const ListDate dates(*calendarIn(c.name), icu::Locale("en_US"));
        EXPECT_EQ(dates.text(c.date, c.now), c.text) << c.name;
    }
}

TEST(ListDate, ShortAndLongDaysAroundClockChanges) {
    const ListDate dates(*calendarIn(newYork), icu::Locale("en_US"));
    // 9 March 2025 has 23 hours in New York; 2 November 2025 has 25.
    EXPECT_EQ(dates.text(at(newYork, 2025, 3, 8, 23, 30), at(newYork, 2025, 3, 9, 23, 0)), "Yesterday");
    // Six calendar days, though 6 days and 21.5 hours have passed; rounding that to seven would
    // give a date.
    EXPECT_EQ(dates.text(at(newYork, 2025, 3, 3, 0, 30), at(newYork, 2025, 3, 9, 23, 0)), "Monday");
    // Only 6 days and 1 hour have passed, but seven midnights lie between, so this is a date.
    EXPECT_EQ(dates.text(at(newYork, 2025, 3, 2, 23, 30), at(newYork, 2025, 3, 9, 0, 30)), "3/2/2025");
    // The extra hour makes this 3 days and 40 minutes, still two calendar days.
    EXPECT_EQ(dates.text(at(newYork, 2025, 10, 31, 0, 10), at(newYork, 2025, 11, 2, 23, 50)), "Friday");
    // 24 hours and 40 minutes apart and still the same day, so a test for less than 24 hours would
    // fail here.
    EXPECT_EQ(dates.text(at(newYork, 2025, 11, 2, 0, 10), at(newYork, 2025, 11, 2, 23, 50)), "12:10\u202FAM");
}

// The time, the weekday and the date come out in German form, while "Yesterday" stays English in
// each locale.
TEST(ListDate, TextsFollowTheLocaleButYesterdayIsFixed) {
    const ListDate dates(*calendarIn("Europe/Berlin"), icu::Locale("de_DE"));
    const double now = at("Europe/Berlin", 2025, 3, 14, 12, 0);
    EXPECT_EQ(dates.text(at("Europe/Berlin", 2025, 3, 14, 9, 5), now), "09:05");
    EXPECT_EQ(dates.text(at("Europe/Berlin", 2025, 3, 13, 9, 5), now), "Yesterday");
    EXPECT_EQ(dates.text(at("Europe/Berlin", 2025, 3, 11, 9, 5), now), "Dienstag");
    EXPECT_EQ(dates.text(at("Europe/Berlin", 2025, 3, 1, 9, 5), now), "1.3.2025");
}

// NaN or an infinity in either argument gives an empty text. Finite values are kept however large,
// and only their being non-empty is checked, since the exact date is not part of the rule.
TEST(ListDate, TimesThatAreNotNumbersGiveNoText) {
    const ListDate dates(*calendarIn(newYork), icu::Locale("en_US"));
    const double now = at(newYork, 2025, 3, 14, 12, 0);
    constexpr double infinity = std::numeric_limits<double>::infinity();
    EXPECT_EQ(dates.text(std::nan(""), now), "");
    EXPECT_EQ(dates.text(infinity, now), "");
    EXPECT_EQ(dates.text(now, -infinity), "");
    // Far outside any calendar's range still gives a date, not a crash.
    EXPECT_FALSE(dates.text(-1e300, now).empty());
    EXPECT_FALSE(dates.text(1e300, now).empty());
}

} // namespace
} // namespace tolmo
