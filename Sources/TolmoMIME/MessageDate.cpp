/*
 * Turns the text of a date header into a point in time, or into none when a token or a range
 * doesn't fit. parse() drives one Tokens cursor from left to right, so each read starts where the
 * one before stopped. Helpers turn names into indices and short years into full ones. Once the
 * calendar day is checked, the date becomes a count of days, the zone offset is subtracted, and
 * dateAt() converts the seconds if the clock type can hold them.
 */
#include "TolmoMIME/MessageDate.h"

#include "TolmoMIME/HeaderComments.h"
#include "TolmoShared/ASCIICase.h"

#include <array>
#include <cstdint>

namespace tolmo::MessageDate {

namespace {

// The digit count is kept because the written width decides how a year reads: "24" is 2024, "0024"
// is the year 24.
struct Number {
    std::int64_t value = 0;
    std::size_t digits = 0;
};

// Reads the tokens of the date grammar one by one; comments and folding white space may stand before any of
// them.
class Tokens {
public:
    explicit Tokens(std::string_view text) : text(text) {}

    bool atEnd() {
        skipSpace();
        return at == text.size();
    }

    // On a mismatch only space and comments are consumed, so another token can be tried at the
    // same place.
    bool take(char c) {
        skipSpace();
        if (at < text.size() && text[at] == c) {
            ++at;
            return true;
        }
        return false;
    }

    bool peekLetter() {
        skipSpace();
        return at < text.size() && isLetter(text[at]);
    }

    // A run of at most `maxDigits` digits; none when there is no digit or the run is longer.
    std::optional<Number> number(std::size_t maxDigits) {
        skipSpace();
        Number number;
        while (at < text.size() && isDigit(text[at])) {
            // Stops inside the run, before the digit that is one too many; parse() then rejects
            // the whole field.
            if (++number.digits > maxDigits)
                return std::nullopt;
            number.value = number.value * 10 + (text[at++] - '0');
        }
        if (number.digits == 0)
            return std::nullopt;
        return number;
    }

    // Empty when no letter stands here, which parse() treats as a missing month or zone.
    std::string_view word() {
        skipSpace();
        std::size_t start = at;
        while (at < text.size() && isLetter(text[at]))
            ++at;
        return text.substr(start, at - start);
    }

    // "+" or "-" and exactly four digits, written together.
    std::optional<std::int64_t> numericZone() {
        skipSpace();
        // A failure consumes no more than leading space and comments, so parse() can still try a
        // zone name here.
        if (at + 5 > text.size() || (text[at] != '+' && text[at] != '-'))
            return std::nullopt;
        int sign = text[at] == '-' ? -1 : 1;
        for (std::size_t k = 1; k <= 4; ++k) {
            if (!isDigit(text[at + k]))
                return std::nullopt;
        }
        if (at + 5 < text.size() && isDigit(text[at + 5]))
            return std::nullopt;
        auto digit = [&](std::size_t k) { return std::int64_t(text[at + k] - '0'); };
        std::int64_t hours = digit(1) * 10 + digit(2);
        std::int64_t minutes = digit(3) * 10 + digit(4);
        if (minutes > 59)
            return std::nullopt;
        at += 5;
        // "-0330" gives -(3 * 3600 + 30 * 60) = -12600 seconds.
        return sign * (hours * 3600 + minutes * 60);
    }

private:
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }
    static bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

    void skipSpace() {
        while (at < text.size()) {
            char c = text[at];
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
                ++at;
            } else if (c == '(') {
                // The index returned must lie past `at` for the loop to advance, and not past the
                // end, since atEnd() compares with ==.
                at = HeaderComments::endOfComment(text, at);
            } else {
                break;
            }
        }
    }

    std::string_view text;
    std::size_t at = 0;
};

constexpr std::array<std::string_view, 7> dayNames{"mon", "tue", "wed", "thu", "fri", "sat", "sun"};
constexpr std::array<std::string_view, 12> monthNames{"jan", "feb", "mar", "apr", "may", "jun",
                                                      "jul", "aug", "sep", "oct", "nov", "dec"};

// Compares whole words, so "Monday" or an empty word gives -1.
template <std::size_t N> int indexOf(const std::array<std::string_view, N>& names, std::string_view word) {
    for (std::size_t i = 0; i < N; ++i) {
        if (ASCIICase::equal(names[i], word))
            return static_cast<int>(i);
    }
    return -1;
}

// The offset of a zone name: the American zones and UT/GMT that RFC 5322 keeps, and any other letters as
// -0000, the zone it leaves unknown.
std::int64_t offsetOfZoneName(std::string_view name) {
    struct Zone {
        std::string_view name;
        int hours;
    };
    static constexpr std::array<Zone, 8> american{{{"EST", -5},
                                                   {"EDT", -4},
                                                   {"CST", -6},
                                                   {"CDT", -5},
                                                   {"MST", -7},
                                                   {"MDT", -6},
                                                   {"PST", -8},
                                                   {"PDT", -7}}};
    for (const Zone& zone : american) {
        if (ASCIICase::equal(zone.name, name))
            return zone.hours * 3600;
    }
    return 0;
}

// Two-digit years 00-49 are 20xx and 50-99 19xx; three-digit years count from 1900 (RFC 5322 §4.3).
std::int64_t fullYear(const Number& year) {
    if (year.digits == 2)
        return year.value < 50 ? 2000 + year.value : 1900 + year.value;
    // "124" is 1900 + 124 = 2024.
    if (year.digits == 3)
        return 1900 + year.value;
    return year.value;
}

bool isLeapYear(std::int64_t year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// Month counts from 0, so 1 is February. It indexes the table unchecked: the caller must have
// ruled out -1.
std::int64_t daysInMonth(std::int64_t year, int month) {
    static constexpr std::array<std::int64_t, 12> days{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 1 && isLeapYear(year) ? 29 : days[static_cast<std::size_t>(month)];
}

// Days from 1970-01-01 to a proleptic Gregorian date; month counts from 0.
std::int64_t daysFromCivil(std::int64_t year, int month, std::int64_t day) {
    std::int64_t m = month + 1;
    // Years are counted from March here, so January and February belong to the year before and a
    // leap day comes last.
    year -= m <= 2;
    // Rounds down for negative years too: January of year 0 becomes year -1, which is era -1 and
    // yearOfEra 399.
    std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    std::int64_t yearOfEra = year - era * 400;
    // 1 March is day 0 and 1 January is (153 * 10 + 2) / 5 = 306.
    std::int64_t dayOfYear = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // For 1970-01-01 this is 4 * 146097 + 135080 - 719468 = 0.
    return era * 146097 + dayOfEra - 719468;
}

std::optional<Date> dateAt(std::int64_t secondsSinceEpoch) {
    using std::chrono::seconds;
    constexpr std::int64_t latest = std::chrono::duration_cast<seconds>(Date::duration::max()).count();
    constexpr std::int64_t earliest = std::chrono::duration_cast<seconds>(Date::duration::min()).count();
    // Compared in whole seconds before the cast, because converting to a finer tick multiplies and
    // could overflow.
    if (secondsSinceEpoch > latest || secondsSinceEpoch < earliest)
        return std::nullopt;
    return Date(std::chrono::duration_cast<Date::duration>(seconds(secondsSinceEpoch)));
}

} // namespace

// date-time = [ day-of-week "," ] day month year hour ":" minute [ ":" second ] zone
std::optional<Date> parse(std::string_view field) {
    Tokens tokens(field);
    if (tokens.peekLetter()) {
        // A leading word must be a known weekday with its comma; whether it matches the date isn't
        // checked.
        if (indexOf(dayNames, tokens.word()) < 0 || !tokens.take(','))
            return std::nullopt;
    }
    auto day = tokens.number(2);
    int month = indexOf(monthNames, tokens.word());
    auto year = tokens.number(9);
    // The three reads are checked together: after a failed one the later results are simply
    // discarded. A one-digit year is refused too.
    if (!day || month < 0 || !year || year->digits < 2)
        return std::nullopt;

    auto hour = tokens.number(2);
    if (!hour || !tokens.take(':'))
        return std::nullopt;
    auto minute = tokens.number(2);
    // Preset to zero so that a missing ":second" passes, while a colon without a valid number
    // leaves none and is rejected below.
    std::optional<Number> second = Number{};
    if (tokens.take(':'))
        second = tokens.number(2);
    if (!minute || !second || hour->value > 23 || minute->value > 59 || second->value > 60)
        return std::nullopt;

    std::int64_t offset = 0;
    if (auto numeric = tokens.numericZone()) {
        offset = *numeric;
    } else {
        std::string_view name = tokens.word();
        if (name.empty())
            return std::nullopt;
        offset = offsetOfZoneName(name);
    }
    // A comment after the zone is skipped by atEnd(); other text left over rejects the field.
    if (!tokens.atEnd())
        return std::nullopt;

    std::int64_t fullYearValue = fullYear(*year);
    // Needs the full year, since February depends on it: 29 Feb 00 is in 2000 and passes, 29 Feb
    // 1900 doesn't.
    if (day->value < 1 || day->value > daysInMonth(fullYearValue, month))
        return std::nullopt;
    // The fields are local time, so subtracting the offset gives UTC: 12:00 +0200 is 43200 - 7200
    // = 36000, or 10:00.
    std::int64_t days = daysFromCivil(fullYearValue, month, day->value);
    // A leap second reads as the first second of the next minute.
    return dateAt(days * 86400 + hour->value * 3600 + minute->value * 60 + second->value - offset);
}

} // namespace tolmo::MessageDate
