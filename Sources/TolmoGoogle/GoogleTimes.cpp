/*
 * Turns date texts into seconds since 1970 in UTC. Full date-times are read strictly from left to
 * right by digits and literal, which share one position and move it on success. Plain dates are
 * cut at their dashes instead. Both ways end in utcMidnight, which rejects days the calendar does
 * not have.
 */
#include "TolmoGoogle/GoogleTimes.h"

#include <charconv>
#include <chrono>
#include <string_view>
#include <vector>

namespace tolmo::GoogleTimes {
namespace {

using namespace std::chrono;

std::optional<int> integer(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used up: "12x" stops at "x" and gives nothing, as does a number too
    // large for int.
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

std::optional<double> utcMidnight(int year, int month, int day) {
    const year_month_day date{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                              std::chrono::day(static_cast<unsigned>(day))};
    // The plain int ranges are needed beside ok(), because the chrono types store small values and
    // an oversized month could otherwise turn into a valid one. ok() catches the rest, such as 30
    // February.
    if (month < 1 || month > 12 || day < 1 || day > 31 || !date.ok())
        return std::nullopt;
    // Dividing by one second yields a plain count: 2025-03-09 is day 20156, so 20156 * 86400 =
    // 1741478400.
    return static_cast<double>(sys_days(date).time_since_epoch() / seconds(1));
}

std::optional<double> dateOf(std::string_view text) {
    std::vector<int> numbers;
    while (!text.empty()) {
        const auto dash = text.find('-');
        const auto piece = text.substr(0, dash);
        // A piece that is not an integer is skipped, not refused; what counts is that exactly
        // three numbers remain.
        if (auto number = integer(piece))
            numbers.push_back(*number);
        text = dash == std::string_view::npos ? std::string_view() : text.substr(dash + 1);
    }
    if (numbers.size() != 3)
        return std::nullopt;
    return utcMidnight(numbers[0], numbers[1], numbers[2]);
}

// Reads `count` decimal digits at `at`, advancing it.
std::optional<int> digits(std::string_view text, std::size_t& at, std::size_t count) {
    if (at + count > text.size())
        return std::nullopt;
    // Checked by hand because the integer parser would accept a minus sign, as in "-1". On failure
    // `at` stays where it was.
    for (std::size_t i = at; i < at + count; ++i)
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
    auto value = integer(text.substr(at, count));
    at += count;
    return value;
}

bool literal(std::string_view text, std::size_t& at, char expected) {
    if (at >= text.size() || text[at] != expected)
        return false;
    ++at;
    return true;
}

std::optional<double> dateTimeOf(std::string_view text) {
    std::size_t at = 0;
    const auto year = digits(text, at, 4);
    if (!year || !literal(text, at, '-'))
        return std::nullopt;
    const auto month = digits(text, at, 2);
    if (!month || !literal(text, at, '-'))
        return std::nullopt;
    const auto day = digits(text, at, 2);
    if (!day || !literal(text, at, 'T'))
        return std::nullopt;
    const auto hour = digits(text, at, 2);
    if (!hour || !literal(text, at, ':'))
        return std::nullopt;
    const auto minute = digits(text, at, 2);
    if (!minute || !literal(text, at, ':'))
        return std::nullopt;
    const auto second = digits(text, at, 2);
    // A leap second written as 60 is refused along with the other values out of range.
    if (!second || *hour > 23 || *minute > 59 || *second > 59)
        return std::nullopt;
    double fraction = 0;
    if (literal(text, at, '.')) {
        const std::size_t first = at;
        double scale = 0.1;
        // Each digit weighs a tenth of the one before: ".25" adds 0.2 and then 0.05. Any number of
        // digits is accepted, but a bare "." fails below.
        for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at, scale /= 10)
            fraction += (text[at] - '0') * scale;
        if (at == first)
            return std::nullopt;
    }
    int offset = 0;
    // Without "Z" a signed offset must follow; a text that names no zone is refused, since its
    // instant would be unknown.
    if (!literal(text, at, 'Z')) {
        if (at >= text.size() || (text[at] != '+' && text[at] != '-'))
            return std::nullopt;
        const int sign = text[at++] == '-' ? -1 : 1;
        const auto offsetHours = digits(text, at, 2);
        if (!offsetHours || !literal(text, at, ':'))
            return std::nullopt;
        const auto offsetMinutes = digits(text, at, 2);
        if (!offsetMinutes || *offsetHours > 23 || *offsetMinutes > 59)
            return std::nullopt;
        offset = sign * (*offsetHours * 3600 + *offsetMinutes * 60);
    }
    // Nothing may follow the zone.
    if (at != text.size())
        return std::nullopt;
    const auto midnight = utcMidnight(*year, *month, *day);
    if (!midnight)
        return std::nullopt;
    // The offset is local time minus UTC, so it is subtracted. "2025-03-09T10:00:00-07:00" gives
    // 1741478400 + 36000 + 25200 = 1741539600, the same as 17:00:00Z.
    return *midnight + *hour * 3600 + *minute * 60 + *second + fraction - offset;
}

} // namespace

std::optional<double> dateTime(std::string_view text) { return dateTimeOf(text); }

std::optional<double> date(std::string_view text) { return dateOf(text); }

} // namespace tolmo::GoogleTimes
