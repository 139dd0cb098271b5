/*
 * Derives an avatar's letters and hue from a name, or from the part of an address before the "@".
 * The text is trimmed, then cut into pieces at separators, each piece a list of visible
 * characters. The letters come from the first and last piece, or from the first two characters of
 * a lone piece. The hue is a hash of the whole trimmed text, so it can differ between two names
 * that share their letters.
 */
#include "TolmoCommon/Kit/Initials.h"

#include <cmath>
#include <memory>
#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <vector>

namespace tolmo {
namespace {

// A no-break space counts as blank, but a line break does not.
bool isBlank(UChar32 c) {
    return c == '\t' || u_charType(c) == U_SPACE_SEPARATOR;
}

// Moves by code point, so a surrogate pair is never split. When everything is dropped, start meets
// end and the result is empty.
icu::UnicodeString trimmed(const icu::UnicodeString& text, bool (*drop)(UChar32)) {
    int32_t start = 0;
    int32_t end = text.length();
    while (start < end && drop(text.char32At(start)))
        start = text.moveIndex32(start, 1);
    while (end > start && drop(text.char32At(text.moveIndex32(end, -1))))
        end = text.moveIndex32(end, -1);
    return icu::UnicodeString(text, start, end - start);
}

icu::UnicodeString shownName(const std::optional<std::string>& name) {
    if (!name)
        return {};
    icu::UnicodeString shown = trimmed(icu::UnicodeString::fromUTF8(*name), isBlank);
    // Quotes come off after the outer blanks, so a space just inside the quotes stays: pieces
    // treats it as a separator, while hue counts it.
    return trimmed(shown, [](UChar32 c) { return c == '"'; });
}

icu::UnicodeString localPart(std::string_view address) {
    icu::UnicodeString shown = trimmed(icu::UnicodeString::fromUTF8(address), isBlank);
    // A leading "@" is not cut at, since that would leave nothing; the address is then used whole.
    if (int32_t at = shown.indexOf(u'@'); at > 0)
        return icu::UnicodeString(shown, 0, at);
    return shown;
}

icu::UnicodeString displayText(const std::optional<std::string>& name, std::string_view address) {
    icu::UnicodeString shown = shownName(name);
    return shown.isEmpty() ? localPart(address) : shown;
}

bool isSeparator(const icu::UnicodeString& character) {
    return character.length() == 1 &&
           (character[0] == u' ' || character[0] == u'.' || character[0] == u'_' || character[0] == u'-');
}

// Controls, format characters, private-use and unassigned code points: nothing a reader sees as a letter.
bool isInvisible(UChar32 c) {
    switch (u_charType(c)) {
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_PRIVATE_USE_CHAR:
    case U_UNASSIGNED:
        return true;
    default:
        return false;
    }
}

bool isMark(UChar32 c) {
    return (U_GET_GC_MASK(c) & U_GC_M_MASK) != 0;
}

// The character without the invisible code points it begins with; empty when nothing shows of it, or when
// what is left is a mark with nothing to sit on.
icu::UnicodeString visible(const icu::UnicodeString& character) {
    int32_t start = 0;
    while (start < character.length() && isInvisible(character.char32At(start)))
        start = character.moveIndex32(start, 1);
    if (start >= character.length() || isMark(character.char32At(start)))
        return {};
    return icu::UnicodeString(character, start);
}

// The user-perceived characters of each piece between separators, empty pieces left out.
std::vector<std::vector<icu::UnicodeString>> pieces(const icu::UnicodeString& text) {
    std::vector<std::vector<icu::UnicodeString>> result;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> characters(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    // With no iterator there are no pieces, and the letters end up as "?".
    if (U_FAILURE(status))
        return result;
    characters->setText(text);
    bool pieceOpen = false;
    for (int32_t start = characters->first(), end = characters->next(); end != icu::BreakIterator::DONE;
         start = end, end = characters->next()) {
        icu::UnicodeString character = visible(icu::UnicodeString(text, start, end - start));
        // Skipped before the separator test, so an invisible character in the middle of a word
        // does not end its piece.
        if (character.isEmpty())
            continue;
        if (isSeparator(character)) {
            pieceOpen = false;
            continue;
        }
        // A piece is added only together with its first character, so "red--blue" gives two pieces
        // and none is empty. Taking front of each piece in Initials::of relies on that.
        if (!pieceOpen)
            result.emplace_back();
        pieceOpen = true;
        result.back().push_back(character);
    }
    return result;
}

} // namespace

std::string Initials::of(const std::optional<std::string>& name, std::string_view address) {
    auto found = pieces(displayText(name, address));
    if (found.empty()) // a name of nothing visible: the address may still give letters
        found = pieces(localPart(address));
    if (found.empty())
        return "?";
    icu::UnicodeString letters;
    // "red" gives "RE", and "red green blue" gives "RB".
    if (found.size() == 1) {
        for (std::size_t i = 0; i < found.front().size() && i < 2; ++i)
            letters += found.front()[i];
    } else {
        letters += found.front().front();
        letters += found.back().front();
    }
    // The root locale keeps the result independent of the user's language; Turkish rules would
    // turn "i" into a dotted capital.
    letters.toUpper(icu::Locale::getRoot());
    std::string utf8;
    letters.toUTF8String(utf8);
    return utf8;
}

int Initials::hue(const std::optional<std::string>& name, std::string_view address) {
    const icu::UnicodeString text = displayText(name, address);
    int h = 0;
    // Runs over UTF-16 units. The remainder at each step keeps h below 360, so the sum cannot
    // overflow: "ab" gives 97, then 97 * 31 + 98 = 3105, which leaves 225.
    for (int32_t i = 0; i < text.length(); ++i)
        h = (h * 31 + text[i]) % 360;
    return h;
}

DataColour Initials::colour(int hue) {
    return DataColour::hsl(hue, 0.52, 0.55);
}

double InitialsAvatar::letterSize(double diameter) {
    if (!std::isfinite(diameter) || diameter <= 0)
        return 0;
    return std::round(diameter * 0.36);
}

} // namespace tolmo
