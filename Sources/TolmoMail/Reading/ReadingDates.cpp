/*
 * Builds two ICU formatters once and reuses them for each date, one with a medium and one with a
 * full date, both with a short time. A formatter or calendar that ICU fails to create is not
 * reported: the formatter stays null and the text comes out empty.
 */
#include "TolmoMail/Reading/ReadingDates.h"

#include <cmath>
#include <unicode/calendar.h>
#include <unicode/datefmt.h>

namespace tolmo {
namespace {

std::unique_ptr<icu::DateFormat> format(icu::DateFormat::EStyle date, const icu::Calendar& calendar,
                                        const icu::Locale& locale) {
    std::unique_ptr<icu::DateFormat> made(
        icu::DateFormat::createDateTimeInstance(date, icu::DateFormat::kShort, locale));
    // Carries the caller's time zone and kind of calendar into the formatter, which would
    // otherwise use the defaults for its locale.
    if (made)
        made->setCalendar(calendar);
    return made;
}

std::string formatted(const icu::DateFormat* format, double milliseconds) {
    // The check comes after the conversion to milliseconds, so a finite number of seconds that
    // overflows when multiplied by 1000 also gives empty text.
    if (!format || !std::isfinite(milliseconds))
        return {};
    icu::UnicodeString text;
    format->format(milliseconds, text);
    std::string utf8;
    text.toUTF8String(utf8);
    return utf8;
}

std::unique_ptr<icu::Calendar> systemCalendar() {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(icu::Locale::getDefault(), status));
    return U_SUCCESS(status) ? std::move(calendar) : nullptr;
}

} // namespace

ReadingDates::ReadingDates(const icu::Calendar& calendar, const icu::Locale& locale)
    : sent_(format(icu::DateFormat::kMedium, calendar, locale)),
      start_(format(icu::DateFormat::kFull, calendar, locale)) {}

ReadingDates::ReadingDates() {
    // Without a calendar both formatters stay null, and sent and start then return empty strings.
    if (const auto calendar = systemCalendar())
        *this = ReadingDates(*calendar, icu::Locale::getDefault());
}

// The destructor and moves are defined here because the header only declares DateFormat, and
// unique_ptr needs the full type to delete it.
ReadingDates::~ReadingDates() = default;
ReadingDates::ReadingDates(ReadingDates&&) noexcept = default;
ReadingDates& ReadingDates::operator=(ReadingDates&&) noexcept = default;

std::string ReadingDates::sent(double seconds) const {
    return formatted(sent_.get(), seconds * 1000);
}

std::string ReadingDates::start(std::chrono::system_clock::time_point start) const {
    using namespace std::chrono;
    return formatted(start_.get(), double(duration_cast<milliseconds>(start.time_since_epoch()).count()));
}

} // namespace tolmo
