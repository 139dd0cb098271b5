#include "TolmoMIME/MessageDate.h"

#include "TolmoMIME/DatePattern.h"
#include "TolmoMIME/UnicodeText.h"

#include <array>
#include <string>
#include <unicode/timezone.h>
#include <vector>

namespace tolmo::MessageDate {

namespace {

// Each "(" with everything up to the next ")"; comments don't nest.
std::string withoutComments(std::string_view text) {
    std::string out;
    std::size_t start = 0;
    while (true) {
        std::size_t open = text.find('(', start);
        std::size_t close = open == std::string_view::npos ? open : text.find(')', open + 1);
        if (close == std::string_view::npos)
            break;
        out.append(text.substr(start, open - start));
        start = close + 1;
    }
    out.append(text.substr(start));
    return out;
}

std::vector<std::string_view> words(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    std::size_t wordStart = std::string_view::npos;
    while (i < text.size()) {
        std::size_t length = 0;
        bool space = UnicodeText::isWhitespace(UnicodeText::codePointAt(text, i, length));
        if (space && wordStart != std::string_view::npos) {
            out.push_back(text.substr(wordStart, i - wordStart));
            wordStart = std::string_view::npos;
        } else if (!space && wordStart == std::string_view::npos) {
            wordStart = i;
        }
        i += length;
    }
    if (wordStart != std::string_view::npos)
        out.push_back(text.substr(wordStart));
    return out;
}

bool isDigits(std::string_view word) {
    if (word.empty())
        return false;
    for (char c : word) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

struct Pattern {
    std::u16string_view text;
    std::size_t yearWord; // which word holds the year
    bool fourDigitYear;
};

// The formatter reads "yyyy" from two digits too; the year's width chooses between the patterns instead.
constexpr std::array<Pattern, 6> patterns{{
    {u"EEE, d MMM yyyy HH:mm:ss Z", 3, true},
    {u"d MMM yyyy HH:mm:ss Z", 2, true},
    {u"EEE, d MMM yyyy HH:mm Z", 3, true},
    {u"d MMM yyyy HH:mm Z", 2, true},
    {u"EEE, d MMM yy HH:mm:ss Z", 3, false},
    {u"EEE, d MMM yyyy HH:mm:ss zzz", 3, true},
}};

const std::vector<DatePattern>& formatters() {
    thread_local const std::vector<DatePattern> made = [] {
        std::unique_ptr<icu::TimeZone> utc(icu::TimeZone::createTimeZone("UTC"));
        std::vector<DatePattern> out;
        for (const Pattern& pattern : patterns)
            out.emplace_back(pattern.text, *utc);
        return out;
    }();
    return made;
}

} // namespace

std::optional<Date> parse(std::string_view field) {
    std::string uncommented = withoutComments(field);
    std::vector<std::string_view> pieces = words(uncommented);
    std::string joined;
    for (std::string_view piece : pieces) {
        if (!joined.empty())
            joined.push_back(' ');
        joined.append(piece);
    }
    const std::vector<DatePattern>& readers = formatters();
    for (std::size_t i = 0; i < patterns.size(); ++i) {
        const Pattern& pattern = patterns[i];
        if (pattern.yearWord >= pieces.size())
            continue;
        std::string_view year = pieces[pattern.yearWord];
        if (!isDigits(year) || (pattern.fourDigitYear ? year.size() < 4 : year.size() != 2))
            continue;
        if (auto date = readers[i].read(joined))
            return date;
    }
    return std::nullopt;
}

} // namespace tolmo::MessageDate
