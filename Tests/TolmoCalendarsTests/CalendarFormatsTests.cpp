/*
 * Checks the text that CalendarFormats makes from moments, hours and dates. Tests build a
 * CalendarDays for a zone and a locale and hand it to CalendarFormats, which takes both from it.
 * Local moments come from localTime with that same CalendarDays, so they mean the intended
 * wall-clock time in the zone under test; due dates are plain UTC midnights instead.
 */
#include "LocalTime.h"
#include "TolmoCalendars/CalendarFormats.h"

#include <gtest/gtest.h>
#include <unicode/locid.h>

using namespace tolmo;
using namespace tolmo::testing;

namespace {

struct LocaleCase {
    // Doubles as the test's name, so it must be unique among the cases and hold just letters,
    // digits and underscores, as GoogleTest demands.
    const char* locale;
    const char* zone;
    const char* monthAndYear;
    const char* weekday;
    const char* hour1;
    const char* hour13;
    const char* startTime;
    const char* dueDate;
};

std::ostream& operator<<(std::ostream& out, const LocaleCase& c) {
    return out << c.locale;
}

class CalendarFormatsByLocale : public ::testing::TestWithParam<LocaleCase> {};

// Monday 7 December 2026, 09:30 local; the due date is 5 March kept as 00:00 UTC.
TEST_P(CalendarFormatsByLocale, OrdersAndNamesFieldsAsTheLocaleDoes) {
    const auto& c = GetParam();
    const CalendarDays days = CalendarDays::inZone(c.zone, icu::Locale(c.locale));
    const CalendarFormats formats(days);
    const double monday = localTime(days, 2026, 12, 7, 9, 30);
    EXPECT_EQ(formats.monthAndYear(monday), c.monthAndYear);
    EXPECT_EQ(formats.weekdayCapitals(monday), c.weekday);
    EXPECT_EQ(formats.dayOfMonth(monday), "7");
    EXPECT_EQ(formats.hour(0), "");
    EXPECT_EQ(formats.hour(1), c.hour1);
    EXPECT_EQ(formats.hour(13), c.hour13);
    EXPECT_EQ(formats.shortTime(monday), c.startTime);
    EXPECT_EQ(formats.dayAndMonthOfDate(1772668800), c.dueDate); // 2026-03-05 00:00 UTC
}

// ICU puts a narrow no-break space (U+202F) before the AM/PM marker.
INSTANTIATE_TEST_SUITE_P(Locales, CalendarFormatsByLocale,
                         ::testing::Values(LocaleCase{"en_US", "America/New_York", "December 2026", "MON",
                                                      "1\u202fAM", "1\u202fPM", "9:30\u202fAM", "Mar 5"},
                                           LocaleCase{"de_DE", "Europe/Berlin", "Dezember 2026", "MO",
                                                      "01 Uhr", "13 Uhr", "09:30", "5. März"}),
                         [](const auto& info) { return std::string(info.param.locale); });

TEST(CalendarFormats, ADueDateKeepsItsDayInEveryZone) {
    // 00:00 UTC is still the evening before in New York and already the morning in Tokyo.
    for (const char* zone : {"America/Los_Angeles", "Pacific/Kiritimati", "Asia/Tokyo", "UTC"}) {
        // 1772668800 is 16:00 on 4 March in Los Angeles and 14:00 on 5 March in Kiritimati, so
        // formatting it in the calendar's own zone would give "Mar 4" in the first.
        const CalendarFormats formats(CalendarDays::inZone(zone, icu::Locale("en_US")));
        EXPECT_EQ(formats.dayAndMonthOfDate(1772668800), "Mar 5") << zone;
    }
}

TEST(CalendarFormats, TheWeekTitleNamesTheMonthOfTheGivenDay) {
    const CalendarDays days = CalendarDays::inZone("Europe/Berlin", icu::Locale("en_GB"));
    const CalendarFormats formats(days);
    // This Monday's week has six of its seven days in December; the given day decides the title,
    // not the bulk of the week.
    EXPECT_EQ(formats.monthAndYear(localTime(days, 2026, 11, 30)), "November 2026");
    EXPECT_EQ(formats.hour(13), "13");
    // A time that forms no date gives empty text, not an error.
    EXPECT_EQ(formats.monthAndYear(std::numeric_limits<double>::quiet_NaN()), "");
}

} // namespace
