/*
 * Checks the reading of a Date field into a point in time, compared as whole seconds since 1970.
 * utc works out the expected number through the chrono calendar, independently of the parser, and
 * secondsOf brings the parser's answer to the same unit. The tables go from the current formats to
 * the obsolete ones and then to fields that must give no date at all.
 */
#include "TolmoMIME/MessageDate.h"

#include <gtest/gtest.h>

using namespace tolmo;

namespace {

// Seconds since 1970 for a UTC civil time.
long long utc(int year, unsigned month, unsigned day, int hour, int minute, int second) {
    using namespace std::chrono;
    // sys_days counts whole days from 1970, negative before it, and the time of day is added on
    // top, which holds on both sides of 1970. For 5 Feb 2024 08:30 that is 19758 days, 1707091200
    // seconds, plus 30600.
    sys_days days = year_month_day{std::chrono::year(year), std::chrono::month(month), std::chrono::day(day)};
    return duration_cast<seconds>(days.time_since_epoch()).count() + hour * 3600 + minute * 60 + second;
}

std::optional<long long> secondsOf(std::string_view field) {
    // A rejected field stays nullopt and is not turned into 0, which would be the valid date 1 Jan
    // 1970. An empty optional equals no number, so a rejected field also fails the tables of
    // accepted ones.
    auto date = MessageDate::parse(field);
    if (!date)
        return std::nullopt;
    return std::chrono::duration_cast<std::chrono::seconds>(date->time_since_epoch()).count();
}

TEST(MessageDate, readsTheAcceptedFormats) {
    // The offset is subtracted to reach UTC: 09:30 at +0100 is 08:30, 09:30 at -0500 is 14:30, and
    // 23:59:59 at +1400 is 09:59:59 on the same day. The day name and the seconds may be absent,
    // and letter case, extra blanks, folds and comments make no difference.
    const std::pair<std::string, long long> cases[] = {
        {"Mon, 5 Feb 2024 09:30:00 +0100", utc(2024, 2, 5, 8, 30, 0)},
        {"5 Feb 2024 09:30:00 -0500", utc(2024, 2, 5, 14, 30, 0)},
        {"Mon, 05 Feb 2024 09:30 +0000", utc(2024, 2, 5, 9, 30, 0)},
        {"5 Feb 2024 09:30 +0000", utc(2024, 2, 5, 9, 30, 0)},
        {"Mon, 5 Feb 2024 09:30:00 GMT", utc(2024, 2, 5, 9, 30, 0)},
        {"Mon, 5 Feb 2024 09:30:00 UTC", utc(2024, 2, 5, 9, 30, 0)},
        {"Mon, 5 Feb 2024 09:30:00 +0000 (UTC)", utc(2024, 2, 5, 9, 30, 0)},
        {"  Mon,  5   Feb 2024\r\n 09:30:00 +0000 ", utc(2024, 2, 5, 9, 30, 0)},
        {"Mon, (comment) 5 Feb 2024 09:30:00 +0000", utc(2024, 2, 5, 9, 30, 0)},
        {"Thu, 29 Feb 2024 23:59:59 +1400", utc(2024, 2, 29, 9, 59, 59)},
        {"mon, 5 FEB 2024 09:30:00 +0000", utc(2024, 2, 5, 9, 30, 0)},
    };
    for (const auto& [field, seconds] : cases)
        EXPECT_EQ(secondsOf(field), seconds) << field;
}

// The obsolete forms RFC 5322 §4.3 and §4.4 still ask a reader to accept.
TEST(MessageDate, readsTheObsoleteForms) {
    // Two-digit years split at 50: 49 is 2049 and 50 is 1950. Zone names count like offsets, so
    // 09:30 EST, five hours behind, is 14:30. Second 60 rolls over into the next minute, here into
    // the new year. Comments may nest, may hold an escaped parenthesis, and may run unclosed to
    // the end. The last two rows are the outermost seconds tested as accepted; the next test
    // rejects dates just beyond them.
    const std::pair<std::string, long long> cases[] = {
        {"Mon, 5 Feb 24 09:30:00 +0000", utc(2024, 2, 5, 9, 30, 0)},
        {"5 Feb 24 09:30:00 +0000", utc(2024, 2, 5, 9, 30, 0)},
        {"Sat, 1 Jan 00 00:00:00 +0000", utc(2000, 1, 1, 0, 0, 0)},
        {"Wed, 31 Dec 49 12:00:00 +0000", utc(2049, 12, 31, 12, 0, 0)},
        {"Fri, 1 Jan 50 12:00:00 +0000", utc(1950, 1, 1, 12, 0, 0)},
        {"Thu, 31 Dec 99 23:59:59 +0000", utc(1999, 12, 31, 23, 59, 59)},
        {"Mon, 1 Jan 101 00:00:00 +0000", utc(2001, 1, 1, 0, 0, 0)}, // three digits count from 1900
        {"Mon, 5 Feb 2024 09:30:00 EST", utc(2024, 2, 5, 14, 30, 0)},
        {"Mon, 5 Feb 2024 09:30:00 edt", utc(2024, 2, 5, 13, 30, 0)},
        {"Mon, 5 Feb 2024 09:30:00 CST", utc(2024, 2, 5, 15, 30, 0)},
        {"Mon, 5 Feb 2024 09:30:00 CDT", utc(2024, 2, 5, 14, 30, 0)},
        {"Mon, 5 Feb 2024 09:30:00 MST", utc(2024, 2, 5, 16, 30, 0)},
        {"Mon, 5 Feb 2024 09:30:00 MDT", utc(2024, 2, 5, 15, 30, 0)},
        {"Mon, 5 Feb 2024 09:30:00 PST", utc(2024, 2, 5, 17, 30, 0)},
        {"Mon, 5 Feb 2024 09:30:00 PDT", utc(2024, 2, 5, 16, 30, 0)},
        {"Mon, 5 Feb 2024 09:30:00 UT", utc(2024, 2, 5, 9, 30, 0)},
        {"Mon, 5 Feb 2024 09:30:00 CET", utc(2024, 2, 5, 9, 30, 0)}, // unknown zones read as -0000
        {"Mon, 5 Feb 2024 09:30:00 Z", utc(2024, 2, 5, 9, 30, 0)},
        {"Mon,5 Feb 2024 09:30:00 +0000", utc(2024, 2, 5, 9, 30, 0)},
        {"Mon , 5 Feb 2024 09:30:00 +0000", utc(2024, 2, 5, 9, 30, 0)},
        {"Sat, 31 Dec 2016 23:59:60 +0000", utc(2017, 1, 1, 0, 0, 0)}, // a leap second
        {"Mon, 5 Feb 2024 09 : 30 : 00 +0000", utc(2024, 2, 5, 9, 30, 0)},
        {"Mon,(a)5(b)Feb(c)2024(d)09:30(e)+0000(f)", utc(2024, 2, 5, 9, 30, 0)},
        {"Mon, 5 Feb 2024 09:30:00 (a (nested) \\) comment) +0000", utc(2024, 2, 5, 9, 30, 0)},
        {"Mon, 5\r\n\tFeb\r\n 2024 09:30:00\r\n +0000", utc(2024, 2, 5, 9, 30, 0)},
        {"Mon, 5 Feb 2024 09:30:00 +0000 (unclosed", utc(2024, 2, 5, 9, 30, 0)},
        {"Fri, 11 Apr 2262 23:47:16 +0000", utc(2262, 4, 11, 23, 47, 16)},
        {"Tue, 21 Sep 1677 00:12:44 +0000", utc(1677, 9, 21, 0, 12, 44)},
    };
    for (const auto& [field, seconds] : cases)
        EXPECT_EQ(secondsOf(field), seconds) << field;
}

TEST(MessageDate, rejectsWhatFitsNoFormat) {
    // Many rows spoil a valid field in one place, to pin the exact limit: second 61 fails where 60
    // passes, 29 Feb fails in 2023 but not in 2024, and +0160 fails because its minutes reach 60.
    // A missing zone is rejected although an unknown zone name is accepted. The year 0024 has four
    // digits and is taken literally, not as 2024, which puts it out of range.
    const std::string cases[] = {
        "",
        "Mon, 5 Feb 2024 09:30:00 +0000 extra",
        "2024-02-05T09:30:00Z",
        "Mon, 5 Feb 2024",
        "Mon, 30 Feb 2024 09:30:00 +0000",
        "Thu, 29 Feb 2023 09:30:00 +0000",
        "Mon, 0 Feb 2024 09:30:00 +0000",
        "Mon, 5 Foo 2024 09:30:00 +0000",
        "Mon, 5 February 2024 09:30:00 +0000",
        "Mon, 5 Feb 2024 25:30:00 +0000",
        "Mon, 5 Feb 2024 09:60:00 +0000",
        "Mon, 5 Feb 2024 09:30:61 +0000",
        "Mon, 5 Feb 2024 09:30:00",
        "Mon, 5 Feb 2024 09:30:00 +01",
        "Mon, 5 Feb 2024 09:30:00 +01000",
        "Mon, 5 Feb 2024 09:30:00 + 0100",
        "Mon, 5 Feb 2024 09:30:00 +0160",
        "Mon, 5 Feb 2024 09:30:00 GMT+0100",
        "Mon 5 Feb 2024 09:30:00 +0000",
        "Xyz, 5 Feb 2024 09:30:00 +0000",
        "Mon, 5 Feb 4 09:30:00 +0000",
        "Mon, 5 Feb 2024 09:30: +0000",
        "Mon, 123 Feb 2024 09:30:00 +0000",
        // Outside what the time type holds: no date, never a wrapped year.
        "Sat, 12 Apr 2262 00:00:00 +0000",
        "Sat, 1 Jan 2263 00:00:00 +0000",
        "Mon, 20 Sep 1677 00:00:00 +0000",
        "Mon, 1 Jan 0024 00:00:00 +0000",
        "Mon, 1 Jan 999999999 00:00:00 +0000",
        "Mon, 1 Jan 99999999999999999999 00:00:00 +0000",
    };
    for (const std::string& field : cases)
        EXPECT_FALSE(MessageDate::parse(field).has_value()) << field;
}

} // namespace
