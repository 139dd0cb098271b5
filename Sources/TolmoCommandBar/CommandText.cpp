/*
 * Brings typed text and command words into one comparable form, and cuts, compares and trims them.
 */
#include "TolmoCommandBar/CommandText.h"

#include "TolmoCommon/Keyboard/UnicodeCharacters.h"
#include "TolmoMIME/UnicodeText.h"

namespace tolmo::CommandText {

std::string canonical(std::string_view text) {
    return UnicodeCharacters::composed(text);
}

std::string folded(std::string_view text) {
    // Composition comes last because lower-casing can itself yield a decomposed sequence.
    return UnicodeCharacters::composed(UnicodeText::lowercased(text));
}

std::vector<std::string> words(std::string_view text) {
    std::vector<std::string> words;
    std::size_t start = 0;
    while (start < text.size()) {
        auto end = text.find(' ', start);
        if (end == std::string_view::npos)
            end = text.size();
        // For "a  b" the second space is found at its own start, so nothing is added.
        if (end > start)
            words.push_back(folded(text.substr(start, end - start)));
        // After the last word this is size + 1, which ends the loop.
        start = end + 1;
    }
    return words;
}

bool beginsWith(std::string_view text, std::string_view prefix) {
    return text.starts_with(prefix) && UnicodeCharacters::isCharacterBoundary(text, prefix.size());
}

std::string_view trimmed(std::string_view text) {
    return UnicodeText::trimBlanks(text);
}

} // namespace tolmo::CommandText
