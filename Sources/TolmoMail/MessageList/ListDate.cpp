/*
 * Picks one of several ICU formatters for a date by how many calendar days it lies before now. The
 * constructor builds the time, weekday and numeric formatters once, all set to the same calendar.
 * text() gets the count from dayCount(), which moves the shared `calendar_` about as a scratch
 * value, so even this const method changes state. A formatter that could not be built gives an
 * empty string.
 */
#include "TolmoMail/MessageList/ListDate.h"

#include <cmath>
#include <optional>
#include <unicode/calendar.h>
#include <unicode/datefmt.h>
#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>

namespace tolmo {
namespace {

constexpr double secondsPerDay = 86400;
constexpr double millisecondsPerSecond = 1000;

// Takes ownership of `format`; a null one passes through and later formats as empty text.
std::unique_ptr<icu::DateFormat> withCalendar(icu::DateFormat* format, const icu::Calendar& calendar) {
    std::unique_ptr<icu::DateFormat> owned(format);
    if (owned)
        owned->setCalendar(calendar);
    return owned;
}

std::unique_ptr<icu::DateFormat> patternFormat(const icu::UnicodeString& pattern, const icu::Locale& locale,
                                               const icu::Calendar& calendar) {
    UErrorCode status = U_ZERO_ERROR;
    auto format = std::make_unique<icu::SimpleDateFormat>(pattern, locale, status);
    if (U_FAILURE(status))
        return nullptr;
    return withCalendar(format.release(), calendar);
}

// The locale's own order and separators for day, month and a full year ("3/14/2025", "14.3.2025").
std::unique_ptr<icu::DateFormat> numericDateFormat(const icu::Locale& locale, const icu::Calendar& calendar) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> patterns(
        icu::DateTimePatternGenerator::createInstance(locale, status));
    if (U_FAILURE(status))
        return nullptr;
    const icu::UnicodeString pattern = patterns->getBestPattern(u"yMd", status);
    if (U_FAILURE(status))
        return nullptr;
    return patternFormat(pattern, locale, calendar);
}

// Leaves `calendar` set to the midnight it returns, so callers must set the time again before
// using it.
std::optional<double> startOfDay(icu::Calendar& calendar, double milliseconds) {
    UErrorCode status = U_ZERO_ERROR;
    calendar.setTime(milliseconds, status);
    calendar.set(UCAL_HOUR_OF_DAY, 0);
    calendar.set(UCAL_MINUTE, 0);
    calendar.set(UCAL_SECOND, 0);
    calendar.set(UCAL_MILLISECOND, 0);
    const double start = calendar.getTime(status);
    if (U_FAILURE(status))
        return std::nullopt;
    return start;
}

// Whole calendar days from the day of `date` to the day of `now`; nothing when the calendar cannot tell.
std::optional<int> dayCount(icu::Calendar& calendar, double date, double now) {
    // Far apart, the exact count does not change the choice, and ICU need not walk a long span.
    if (now - date > 8 * secondsPerDay)
        return 7;
    // Any negative count leads to the numeric date, so -1 stands for all later days.
    if (date - now > 2 * secondsPerDay)
        return -1;
    // Counting from midnight to midnight makes 23:50 to 00:10 one day, although only 20 minutes
    // passed.
    const auto dateDay = startOfDay(calendar, date * millisecondsPerSecond);
    const auto nowDay = startOfDay(calendar, now * millisecondsPerSecond);
    if (!dateDay || !nowDay)
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    calendar.setTime(*dateDay, status);
    // ICU counts by stepping the calendar, so a day of 23 or 25 hours at a clock change still
    // counts as one. The result is positive when `now` is on the later day.
    const int days = calendar.fieldDifference(*nowDay, UCAL_DATE, status);
    if (U_FAILURE(status))
        return std::nullopt;
    return days;
}

std::string formatted(const icu::DateFormat* format, double date) {
    if (!format)
        return {};
    icu::UnicodeString text;
    // ICU takes milliseconds since 1970, while callers pass seconds.
    format->format(date * millisecondsPerSecond, text);
    std::string utf8;
    text.toUTF8String(utf8);
    return utf8;
}

} // namespace

ListDate::ListDate(const icu::Calendar& calendar, const icu::Locale& locale)
    : calendar_(calendar.clone()),
      time_(withCalendar(icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, locale), calendar)),
      weekday_(patternFormat(u"EEEE", locale, calendar)), numericDate_(numericDateFormat(locale, calendar)) {}

// Defined here because the header only declares the ICU classes, and destroying a unique_ptr needs
// the complete type.
ListDate::~ListDate() = default;
ListDate::ListDate(ListDate&&) noexcept = default;
ListDate& ListDate::operator=(ListDate&&) noexcept = default;

std::string ListDate::text(double date, double now) const {
    if (!std::isfinite(date) || !std::isfinite(now) || !calendar_)
        return {};
    const std::optional<int> days = dayCount(*calendar_, date, now);
    // An unknown day count falls back to the time of day.
    if (!days || *days == 0)
        return formatted(time_.get(), date);
    if (*days == 1)
        return "Yesterday";
    // Stops at 6 because a date 7 days back has the same weekday name as today. That one, older
    // ones and later days go on to the numeric date.
    if (*days >= 2 && *days <= 6)
        return formatted(weekday_.get(), date);
    return formatted(numericDate_.get(), date);
}

} // namespace tolmo
