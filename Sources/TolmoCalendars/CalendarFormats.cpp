/*
 * Turns times in seconds into display texts through ICU formatters that the constructor builds
 * once for a given calendar. Each formatter comes from a skeleton, passed through the locale's
 * pattern generator and bound to a copy of the calendar. The text methods share one path that
 * converts seconds to ICU's milliseconds and answers an empty string when there is no formatter or
 * the time is out of range.
 */
#include "TolmoCalendars/CalendarFormats.h"

#include <cmath>
#include <unicode/calendar.h>
#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

namespace tolmo {
namespace {

constexpr double millisecondsPerSecond = 1000;
// In seconds, compared before the scaling to milliseconds: about a million years on either side of
// 1970.
constexpr double maximumDate = 3.2e13; // as CalendarDays bounds it

icu::UnicodeString unicode(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

// `generator` may be null (a locale without generator data): the skeleton's fields are then used as they
// stand, in the root order.
std::unique_ptr<icu::SimpleDateFormat> formatOf(std::string_view skeleton,
                                                icu::DateTimePatternGenerator* generator,
                                                const icu::Locale& locale, const icu::Calendar& calendar) {
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString pattern =
        generator ? generator->getBestPattern(unicode(skeleton), status) : unicode(skeleton);
    if (U_FAILURE(status)) {
        // ICU calls return at once when handed a failed status, so without this reset the
        // constructor below would fail as well.
        status = U_ZERO_ERROR;
        pattern = unicode(skeleton);
    }
    auto format = std::make_unique<icu::SimpleDateFormat>(pattern, locale, status);
    if (U_FAILURE(status))
        return nullptr;
    // The formatter starts out with the process's default zone; this gives it a copy of the
    // caller's calendar, and with it the zone to print in.
    format->setCalendar(calendar);
    return format;
}

std::string formatted(const icu::SimpleDateFormat* format, double time) {
    if (!format || !std::isfinite(time) || std::abs(time) > maximumDate)
        return {};
    icu::UnicodeString text;
    format->format(time * millisecondsPerSecond, text);
    std::string utf8;
    return text.toUTF8String(utf8);
}

} // namespace

CalendarFormats::CalendarFormats(const CalendarDays& days) : localeName_(days.locale().getName()) {
    const icu::Locale locale = days.locale();
    const icu::Calendar& calendar = days.calendar();
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(locale, status));
    if (U_FAILURE(status))
        generator.reset();
    const auto make = [&](std::string_view skeleton, const icu::Calendar& in) {
        return formatOf(skeleton, generator.get(), locale, in);
    };
    monthAndYear_ = make("MMMMy", calendar);
    weekday_ = make("EEE", calendar);
    day_ = make("d", calendar);
    // "j" is the locale's preferred hour: "h a" with a 12-hour clock, "HH" or "H" with a 24-hour one.
    hour_ = make("j", calendar);
    time_ = make("jmm", calendar);
    // A clone takes the UTC zone so that the caller's calendar keeps its own. Read in New York,
    // 00:00 UTC of 5 March would be 19:00 on 4 March.
    std::unique_ptr<icu::Calendar> utc(calendar.clone());
    utc->setTimeZone(*icu::TimeZone::getGMT());
    dateInUTC_ = make("dMMM", *utc);
}

// Defined here, where SimpleDateFormat is a complete type; the header only declares it, and
// unique_ptr cannot delete an incomplete type.
CalendarFormats::~CalendarFormats() = default;
CalendarFormats::CalendarFormats(CalendarFormats&&) noexcept = default;
CalendarFormats& CalendarFormats::operator=(CalendarFormats&&) noexcept = default;

std::string CalendarFormats::monthAndYear(double time) const {
    return formatted(monthAndYear_.get(), time);
}

std::string CalendarFormats::weekdayCapitals(double time) const {
    const std::string name = formatted(weekday_.get(), time);
    std::string utf8;
    // Case rules depend on the locale: in Turkish a small dotted i becomes a dotted capital.
    return icu::UnicodeString::fromUTF8(name).toUpper(icu::Locale(localeName_.c_str())).toUTF8String(utf8);
}

std::string CalendarFormats::dayOfMonth(double time) const {
    return formatted(day_.get(), time);
}

std::string CalendarFormats::hour(int hour) const {
    if (hour < 1 || hour > 23 || !hour_)
        return {};
    // Any day serves: only the hour is shown. The calendar's own fields give the hour in its zone.
    std::unique_ptr<icu::Calendar> calendar(hour_->getCalendar()->clone());
    // Setting six fields leaves the milliseconds alone, so the clone's old time is cleared first.
    calendar->clear();
    calendar->set(2001, UCAL_JANUARY, 1, hour, 0, 0);
    UErrorCode status = U_ZERO_ERROR;
    const double at = calendar->getTime(status);
    if (U_FAILURE(status))
        return {};
    // The calendar answers in milliseconds and formatted() takes seconds. Hour 14 becomes 14:00 in
    // the formatter's own zone and prints as "2 PM" or "14".
    return formatted(hour_.get(), at / millisecondsPerSecond);
}

std::string CalendarFormats::shortTime(double time) const {
    return formatted(time_.get(), time);
}

std::string CalendarFormats::dayAndMonthOfDate(double date) const {
    return formatted(dateInUTC_.get(), date);
}

} // namespace tolmo
