#pragma once

// The time texts of Google's Calendar and Tasks answers, as seconds since 1970-01-01 00:00 UTC.

#include <optional>
#include <string_view>

namespace tolmo::GoogleTimes {

// "2025-03-09T10:00:00-07:00", "2025-03-09T17:00:00Z", "2025-03-09T00:00:00.000Z": a full date, "T", a time
// of day with an optional fraction of a second, then "Z" or an offset. None for any other text.
std::optional<double> dateTime(std::string_view text);
// "2025-03-09": the pieces between dashes that read as integers must be exactly year, month and day of a
// real date; the answer is 00:00 UTC of that date.
std::optional<double> date(std::string_view text);

} // namespace tolmo::GoogleTimes
