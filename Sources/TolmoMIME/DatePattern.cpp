/*
 * Reads dates with an ICU formatter that the constructor builds once and read uses for each text.
 * A pattern that ICU refuses leaves no formatter, and read then finds no date in any text.
 */
#include "TolmoMIME/DatePattern.h"

#include "TolmoMIME/ICUString.h"

#include <cmath>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

namespace tolmo {

DatePattern::DatePattern(std::u16string_view pattern, const icu::TimeZone& zone) {
    UErrorCode status = U_ZERO_ERROR;
    // Refers to the pattern's buffer without copying it; false says that it need not end in a NUL.
    icu::UnicodeString text(false, pattern.data(), static_cast<int32_t>(pattern.size()));
    format = std::make_unique<icu::SimpleDateFormat>(text, icu::Locale("en_US_POSIX"), status);
    if (U_FAILURE(status)) {
        format.reset();
        return;
    }
    format->setLenient(false);
    format->setTimeZone(zone);
}

// Defaulted here, where SimpleDateFormat is a complete type, as unique_ptr needs to delete it.
DatePattern::~DatePattern() = default;
DatePattern::DatePattern(DatePattern&&) noexcept = default;

std::optional<std::chrono::system_clock::time_point> DatePattern::read(std::string_view text) const {
    if (!format || text.empty())
        return std::nullopt;
    icu::UnicodeString input = ICUString::fromUTF8(text);
    icu::ParsePosition position(0);
    UDate date = format->parse(input, position);
    // Text left over after the date refuses it just as a parse error does.
    if (position.getErrorIndex() >= 0 || position.getIndex() != input.length())
        return std::nullopt;
    // A year the time point cannot hold (about 1678 to 2262) is no date, not a wrapped one.
    using TimePoint = std::chrono::system_clock::time_point;
    constexpr auto limit = std::chrono::duration_cast<std::chrono::milliseconds>(TimePoint::duration::max());
    if (!std::isfinite(date) || std::fabs(date) >= static_cast<double>(limit.count()))
        return std::nullopt;
    auto milliseconds = std::chrono::milliseconds(static_cast<long long>(std::llround(date)));
    return TimePoint(std::chrono::duration_cast<TimePoint::duration>(milliseconds));
}

} // namespace tolmo
