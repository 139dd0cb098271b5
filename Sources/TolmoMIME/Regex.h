#pragma once

#include <functional>
#include <memory>
#include <string_view>
#include <unicode/regex.h>
#include <unicode/unistr.h>

namespace tolmo {

// A rule written as a regular expression, run by ICU with a time and a backtracking-stack limit so that no
// input makes it hang or exhaust memory. When a search hits a limit, the pass ends there: the replacements
// made so far stay and the rest of the text is kept as it was. Compiled once; usable from any thread.
class Regex {
public:
    explicit Regex(std::u16string_view pattern);

    using Replacement = std::function<void(const icu::RegexMatcher& match, icu::UnicodeString& out)>;

    // Every match, scanning from the start without overlaps, replaced by what `replacement` appends.
    icu::UnicodeString replaceAll(const icu::UnicodeString& text, const Replacement& replacement) const;
    icu::UnicodeString replaceAll(const icu::UnicodeString& text, const icu::UnicodeString& literal) const;

    // Limits applied to every search: matcher steps (roughly milliseconds) and backtracking memory in bytes.
    static constexpr int32_t timeLimit = 200;
    static constexpr int32_t stackLimit = 1 << 20;

private:
    std::unique_ptr<icu::RegexPattern> pattern;
};

} // namespace tolmo
