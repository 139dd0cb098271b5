/*
 * Answers questions about days and weeks in one time zone and locale through an ICU calendar,
 * taking and giving seconds since 1970 where ICU counts milliseconds. Day and week bounds are
 * built from startOfDay() and startOfDayAfter(), never by adding 86400 seconds, so they hold
 * across clock changes. The queries are const yet move the time inside calendar_, so each sets it
 * afresh before use. Times out of range and ICU failures come back as nullopt.
 */
#include "TolmoCalendars/CalendarDays.h"

#include <chrono>
#include <cmath>
#include <string>
#include <unicode/calendar.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

namespace tolmo {
namespace {

constexpr double millisecondsPerSecond = 1000;
constexpr int daysPerWeek = 7;
// Dates beyond a million years are no calendar's business; the bound also keeps the conversions in range.
constexpr double maximumDate = 3.2e13;

// Takes seconds. Checks for NaN, infinity and the bound come first, so a refused time leaves the
// calendar where it was.
bool setTime(icu::Calendar& calendar, double time) {
    if (!std::isfinite(time) || std::abs(time) > maximumDate)
        return false;
    UErrorCode status = U_ZERO_ERROR;
    calendar.setTime(time * millisecondsPerSecond, status);
    return U_SUCCESS(status);
}

std::optional<double> timeOf(icu::Calendar& calendar) {
    UErrorCode status = U_ZERO_ERROR;
    const double milliseconds = calendar.getTime(status);
    if (U_FAILURE(status))
        return std::nullopt;
    return milliseconds / millisecondsPerSecond;
}

// Takes ownership of `zone`. If the wanted calendar cannot be made, it falls back to one for the
// default zone and locale.
std::unique_ptr<icu::Calendar> made(icu::TimeZone* zone, const icu::Locale& locale) {
    UErrorCode status = U_ZERO_ERROR;
    // createInstance adopts the zone whether or not it succeeds.
    std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(zone, locale, status));
    if (U_FAILURE(status) || !calendar)
        return std::unique_ptr<icu::Calendar>(icu::Calendar::createInstance(status));
    return calendar;
}

} // namespace

CalendarDays CalendarDays::current() {
    const icu::Locale& locale = icu::Locale::getDefault();
    return CalendarDays(made(icu::TimeZone::createDefault(), locale), locale);
}

// For an ID it does not know, ICU gives a zone that behaves as GMT, so a misspelt name raises no
// error.
CalendarDays CalendarDays::inZone(std::string_view zoneID, const icu::Locale& locale) {
    const icu::UnicodeString id = icu::UnicodeString::fromUTF8(icu::StringPiece(zoneID.data(),
                                                                                static_cast<int32_t>(zoneID.size())));
    return CalendarDays(made(icu::TimeZone::createTimeZone(id), locale), locale);
}

CalendarDays::CalendarDays(std::unique_ptr<icu::Calendar> calendar, const icu::Locale& locale)
    : calendar_(std::move(calendar)), localeName_(locale.getName()) {}
CalendarDays::~CalendarDays() = default;
// Cloned, not shared: queries move the calendar's time, and two copies would disturb each other.
CalendarDays::CalendarDays(const CalendarDays& other)
    : calendar_(other.calendar_->clone()), localeName_(other.localeName_) {}
CalendarDays& CalendarDays::operator=(const CalendarDays& other) {
    if (this != &other) {
        calendar_.reset(other.calendar_->clone());
        localeName_ = other.localeName_;
    }
    return *this;
}

icu::Locale CalendarDays::locale() const { return icu::Locale(localeName_.c_str()); }
CalendarDays::CalendarDays(CalendarDays&&) noexcept = default;
CalendarDays& CalendarDays::operator=(CalendarDays&&) noexcept = default;

std::optional<double> CalendarDays::startOfDay(double time) const {
    if (!setTime(*calendar_, time))
        return std::nullopt;
    // Setting the fields, not subtracting seconds: where the clocks jump over midnight the day begins at the
    // first moment that exists, and where they go back to midnight, at the first of its two.
    const UCalendarWallTimeOption repeated = calendar_->getRepeatedWallTimeOption();
    calendar_->setRepeatedWallTimeOption(UCAL_WALLTIME_FIRST);
    calendar_->set(UCAL_HOUR_OF_DAY, 0);
    calendar_->set(UCAL_MINUTE, 0);
    calendar_->set(UCAL_SECOND, 0);
    calendar_->set(UCAL_MILLISECOND, 0);
    // ICU works the time out from the fields only when asked for it, so the option must still be
    // in force here and is put back afterwards. The calendar is left standing at the day's start,
    // which week() relies on.
    const auto start = timeOf(*calendar_);
    calendar_->setRepeatedWallTimeOption(repeated);
    return start;
}

// `days` may be zero or negative; week() steps back this way.
std::optional<double> CalendarDays::startOfDayAfter(double dayStart, int days) const {
    // Adding days keeps the wall time, which on a day that began after midnight is not the next day's start.
    const auto later = addingDays(dayStart, days);
    // From a day that began at 01:00, one day later is 01:00 too; startOfDay() brings that back to
    // 00:00.
    return later ? startOfDay(*later) : std::nullopt;
}

// On a day when the clocks change the interval can be 23 or 25 hours long.
std::optional<TimeInterval> CalendarDays::day(double time) const {
    const auto start = startOfDay(time);
    if (!start)
        return std::nullopt;
    const auto end = startOfDayAfter(*start, 1);
    if (!end)
        return std::nullopt;
    return TimeInterval{*start, *end};
}

// `field` is one of ICU's date field numbers. ICU carries into the larger fields, so a day added
// to the month's last gives the next month's first.
std::optional<double> CalendarDays::adding(double time, int field, int amount) const {
    if (!setTime(*calendar_, time))
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    calendar_->add(static_cast<UCalendarDateFields>(field), amount, status);
    if (U_FAILURE(status))
        return std::nullopt;
    return timeOf(*calendar_);
}

std::optional<double> CalendarDays::addingDays(double time, int days) const {
    return adding(time, UCAL_DATE, days);
}

std::optional<double> CalendarDays::addingWeeks(double time, int weeks) const {
    return adding(time, UCAL_WEEK_OF_YEAR, weeks);
}

std::optional<TimeInterval> CalendarDays::week(double time) const {
    const auto dayStart = startOfDay(time);
    if (!dayStart)
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    // Reads the weekday of the day start at which startOfDay() left the calendar; nothing may move
    // it in between.
    const int weekday = calendar_->get(UCAL_DAY_OF_WEEK, status);
    if (U_FAILURE(status))
        return std::nullopt;
    // ICU counts Sunday as 1 to Saturday as 7. With weeks starting on Monday (2), a Sunday gives
    // (1 - 2 + 7) % 7 = 6 days back and a Wednesday (4 - 2 + 7) % 7 = 2. Adding seven keeps the
    // remainder from going negative.
    const int daysIntoWeek = (weekday - calendar_->getFirstDayOfWeek() + daysPerWeek) % daysPerWeek;
    const auto start = startOfDayAfter(*dayStart, -daysIntoWeek);
    if (!start)
        return std::nullopt;
    const auto end = startOfDayAfter(*start, daysPerWeek);
    if (!end)
        return std::nullopt;
    return TimeInterval{*start, *end};
}

// Takes the UTC calendar day that `date` falls on and gives the moment that same day begins in
// this zone. For 86400, 2 January 1970, New York at five hours behind gives 104400.
std::optional<double> CalendarDays::localMidnight(double date) const {
    if (!std::isfinite(date) || std::abs(date) > maximumDate)
        return std::nullopt;
    using namespace std::chrono;
    // Rounded down, not towards zero: -0.5 belongs to 31 December 1969.
    const year_month_day civil{floor<std::chrono::days>(sys_seconds(seconds(static_cast<long long>(std::floor(date)))))};
    // The date is Gregorian whatever calendar the user reads it in (a Hebrew, Buddhist or Japanese one
    // numbers its years and months otherwise): it is formed in a Gregorian calendar of the same zone.
    UErrorCode status = U_ZERO_ERROR;
    icu::GregorianCalendar gregorian(calendar_->getTimeZone(), status);
    if (U_FAILURE(status))
        return std::nullopt;
    gregorian.setRepeatedWallTimeOption(UCAL_WALLTIME_FIRST);
    // A new calendar holds the present moment; clearing it leaves the time of day at midnight once
    // the date is set.
    gregorian.clear();
    gregorian.set(UCAL_EXTENDED_YEAR, static_cast<int>(civil.year()));
    // ICU numbers months from 0, chrono from 1.
    gregorian.set(UCAL_MONTH, static_cast<int>(static_cast<unsigned>(civil.month())) - 1);
    gregorian.set(UCAL_DATE, static_cast<int>(static_cast<unsigned>(civil.day())));
    return timeOf(gregorian);
}

// The span ends as `endDate` begins, so that day is not covered: 0 and 86400 cover 1 January 1970
// alone.
std::optional<TimeInterval> CalendarDays::allDaySpan(double startDate, double endDate) const {
    const auto start = localMidnight(startDate);
    const auto end = localMidnight(endDate);
    if (!start || !end)
        return std::nullopt;
    return TimeInterval{*start, *end};
}

std::vector<double> CalendarDays::days(double weekStart) const {
    std::vector<double> list;
    // Each day is counted from the week's start, so one that cannot be worked out is left out
    // without shifting the rest; the list is then shorter than seven.
    for (int offset = 0; offset < daysPerWeek; ++offset)
        if (const auto day = startOfDayAfter(weekStart, offset))
            list.push_back(*day);
    return list;
}

} // namespace tolmo
