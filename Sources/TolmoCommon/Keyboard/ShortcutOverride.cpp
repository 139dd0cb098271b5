/*
 * Converts between a list of chords and the one line of text that stores it.
 */
#include "TolmoCommon/Keyboard/ShortcutOverride.h"

namespace tolmo {

std::optional<std::vector<KeyChord>> ShortcutOverride::read(std::string_view text) {
    std::vector<KeyChord> chords;
    for (std::size_t start = 0; start < text.size();) {
        auto blank = text.find(' ', start);
        auto end = blank == std::string_view::npos ? text.size() : blank;
        // Two blanks in a row make an empty piece, where end equals start; it is skipped, not
        // refused.
        if (end > start) {
            auto chord = KeyChord::fromStoredText(text.substr(start, end - start));
            if (!chord)
                return std::nullopt;
            chords.push_back(std::move(*chord));
        }
        // After the last piece this is one past the size, which ends the loop.
        start = end + 1;
    }
    return chords;
}

std::string ShortcutOverride::text(const std::vector<KeyChord>& chords) {
    std::string text;
    for (const auto& chord : chords) {
        if (!text.empty())
            text += ' ';
        text += chord.storedText();
    }
    return text;
}

} // namespace tolmo
