#include "TolmoMIME/MessageDate.h"

#include <gtest/gtest.h>

using namespace tolmo;

namespace {

// Seconds since 1970 for a UTC civil time.
long long utc(int year, unsigned month, unsigned day, int hour, int minute, int second) {
    using namespace std::chrono;
    sys_days days = year_month_day{std::chrono::year(year), std::chrono::month(month), std::chrono::day(day)};
    return duration_cast<seconds>(days.time_since_epoch()).count() + hour * 3600 + minute * 60 + second;
}

std::optional<long long> secondsOf(std::string_view field) {
    auto date = MessageDate::parse(field);
    if (!date)
        return std::nullopt;
    return std::chrono::duration_cast<std::chrono::seconds>(date->time_since_epoch()).count();
}

TEST(MessageDate, readsTheAcceptedFormats) {
    const std::pair<std::string, long long> cases[] = {
        {"Mon, 5 Feb 2024 09:30:00 +0100", utc(2024, 2, 5, 8, 30, 0)},
        {"5 Feb 2024 09:30:00 -0500", utc(2024, 2, 5, 14, 30, 0)},
        {"Mon, 05 Feb 2024 09:30 +0000", utc(2024, 2, 5, 9, 30, 0)},
        {"5 Feb 2024 09:30 +0000", utc(2024, 2, 5, 9, 30, 0)},
        {"Mon, 5 Feb 24 09:30:00 +0000", utc(2024, 2, 5, 9, 30, 0)},
        {"Mon, 5 Feb 2024 09:30:00 GMT", utc(2024, 2, 5, 9, 30, 0)},
        {"Mon, 5 Feb 2024 09:30:00 UTC", utc(2024, 2, 5, 9, 30, 0)},
        {"Mon, 5 Feb 2024 09:30:00 +0000 (UTC)", utc(2024, 2, 5, 9, 30, 0)},
        {"  Mon,  5   Feb 2024\r\n 09:30:00 +0000 ", utc(2024, 2, 5, 9, 30, 0)},
        {"Mon, (comment) 5 Feb 2024 09:30:00 +0000", utc(2024, 2, 5, 9, 30, 0)},
        {"Thu, 29 Feb 2024 23:59:59 +1400", utc(2024, 2, 29, 9, 59, 59)},
    };
    for (const auto& [field, seconds] : cases)
        EXPECT_EQ(secondsOf(field), seconds) << field;
}

TEST(MessageDate, rejectsWhatFitsNoFormat) {
    const std::string cases[] = {
        "",
        "Mon, 5 Feb 2024 09:30:00 +0000 extra",
        "2024-02-05T09:30:00Z",
        "Mon, 5 Feb 2024",
        "Mon, 30 Feb 2024 09:30:00 +0000",
        "Mon, 5 Foo 2024 09:30:00 +0000",
        "Mon, 5 Feb 2024 25:30:00 +0000",
        "5 Feb 24 09:30:00 +0000", // two-digit year needs the weekday
        "Mon, 5 Feb 2024 09:30:00 +0000 (unclosed",
        "Mon, 5 Feb 2024 09:30:00 (a (b) c) +0000", // comments don't nest: " c)" stays
    };
    for (const std::string& field : cases)
        EXPECT_FALSE(MessageDate::parse(field).has_value()) << field;
}

} // namespace
