/*
 * Turns the months setting into the moment from which mail is kept, by calendar arithmetic in UTC.
 * Both cut-offs rest on the same setting and injected clock, and an empty result means no cut-off
 * at all.
 */
#include "TolmoMail/Engine/CacheDepth.h"

#include "TolmoCommon/SettingsKey.h"

namespace tolmo {

using namespace std::chrono;

std::optional<CacheDepth::Date> CacheDepth::since() const {
    auto kept = months();
    if (!kept)
        return std::nullopt;
    return monthsBefore(now_(), *kept);
}

// A start of 15 March 14:30 gives 14 March 00:00. Near the clock's earliest moment the day before
// could not be held, so there is none.
std::optional<CacheDepth::Date> CacheDepth::arrivedSince() const {
    const auto start = since();
    if (!start || floor<days>(*start) - days(1) <= ceil<days>(Date::min()))
        return std::nullopt;
    return Date(floor<days>(*start) - days(1));
}

std::optional<std::int64_t> CacheDepth::months() const {
    auto value = settings_.value(SettingsKey::mailCacheMonths);
    if (value < 1)
        return std::nullopt;
    return value;
}

std::optional<CacheDepth::Date> CacheDepth::monthsBefore(Date date, std::int64_t months) {
    // Beyond a few centuries the answer lies outside what a time point can hold anyway.
    constexpr std::int64_t maximumMonths = 12 * 10000;
    if (months < 0 || months > maximumMonths)
        return std::nullopt;
    auto day = floor<days>(date);
    auto timeOfDay = date - day;
    year_month_day calendarDay{day};
    // Counted in whole months from year 0 so that any count steps across years without wrapping.
    std::int64_t monthIndex = std::int64_t(int(calendarDay.year())) * 12 + unsigned(calendarDay.month()) - 1;
    // For 31 March 2024 less 1 month, 24290 becomes 24289: year 2024, month 2. As 31 February does
    // not exist, the day becomes the 29th. Negative targets round down, so -1 is December of year
    // -1.
    std::int64_t target = monthIndex - months;
    std::int64_t targetYear = target >= 0 ? target / 12 : (target - 11) / 12;
    if (targetYear < int(year::min()) || targetYear > int(year::max()))
        return std::nullopt;
    year_month month{year(int(targetYear)), std::chrono::month(unsigned(target - targetYear * 12 + 1))};
    year_month_day landed{month / calendarDay.day()};
    if (!landed.ok())
        landed = year_month_day{month / last};
    auto landedDay = sys_days(landed);
    if (landedDay <= ceil<days>(Date::min()) || landedDay >= floor<days>(Date::max()))
        return std::nullopt;
    return Date(duration_cast<Date::duration>(landedDay.time_since_epoch() + timeOfDay));
}

} // namespace tolmo
