/*
 * Compiles a pattern once and runs replacements over it. Each replaceAll() call makes its own
 * matcher, which holds the search state, so the shared pattern stays unchanged.
 */
#include "TolmoMIME/Regex.h"

#include <stdexcept>

namespace tolmo {

Regex::Regex(std::u16string_view source) {
    UErrorCode status = U_ZERO_ERROR;
    UParseError where{};
    // Aliases the caller's characters without copying; false says that no terminating zero is
    // promised.
    icu::UnicodeString text(false, source.data(), static_cast<int32_t>(source.size()));
    pattern.reset(icu::RegexPattern::compile(text, 0, where, status));
    // The patterns are fixed text of this program; one that doesn't compile is a programming error.
    if (U_FAILURE(status))
        throw std::logic_error("regular expression does not compile");
}

icu::UnicodeString Regex::replaceAll(const icu::UnicodeString& text, const Replacement& replacement) const {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(text, status));
    if (U_FAILURE(status))
        return text;
    matcher->setTimeLimit(timeLimit, status);
    matcher->setStackLimit(stackLimit, status);
    // If the matcher or its limits can't be set up, the text comes back unchanged.
    if (U_FAILURE(status))
        return text;

    icu::UnicodeString out;
    int32_t position = 0;
    while (true) {
        status = U_ZERO_ERROR;
        // A search stopped by a limit ends the loop like a search without a match.
        if (!matcher->find(status) || U_FAILURE(status))
            break;
        int32_t start = matcher->start(status);
        int32_t end = matcher->end(status);
        if (U_FAILURE(status))
            break;
        // Copies the gap since the last match; `position` is the end of the text already handled.
        out.append(text, position, start - position);
        replacement(*matcher, out);
        position = end;
    }
    // Also adds the unsearched rest after a limit was hit.
    out.append(text, position, text.length() - position);
    return out;
}

icu::UnicodeString Regex::replaceAll(const icu::UnicodeString& text,
                                     const icu::UnicodeString& literal) const {
    return replaceAll(text, [&](const icu::RegexMatcher&, icu::UnicodeString& out) { out.append(literal); });
}

} // namespace tolmo
