/*
 * Checks, decodes, trims, compares and cuts UTF-8 text. utf8SequenceLength() holds the rules for
 * well-formed bytes; isValidUTF8() and codePointAt() rest on it, and trimming rests on
 * codePointAt(). Case functions take a short path for pure ASCII and go through ICU otherwise.
 * Malformed bytes decode as U+FFFD with length 1, so a scan moves on past them.
 */
#include "TolmoMIME/UnicodeText.h"

#include "TolmoMIME/ICUString.h"
#include "TolmoShared/ASCIICase.h"

#include <cstring>
#include <memory>
#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>

namespace tolmo::UnicodeText {

namespace {

bool isASCII(std::string_view text) {
    for (unsigned char c : text) {
        if (c >= 0x80)
            return false;
    }
    return true;
}

// The length of the code point that ends just before `end`, or 1 for a stray byte.
std::size_t lastCodePointLength(std::string_view text, std::size_t end) {
    // `end` must be above 0. Steps back over at most three continuation bytes to a possible lead
    // byte.
    std::size_t start = end - 1;
    while (start > 0 && end - start < 4 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
        --start;
    std::size_t length = 0;
    codePointAt(text, start, length);
    // The sequence found must end exactly at `end`. In "a" followed by a stray A9 the walk reaches
    // "a", whose length 1 falls short, so the stray byte counts alone.
    return start + length == end ? end - start : 1;
}

// `keepOut` is true for characters to remove. Malformed bytes arrive as U+FFFD, which is neither
// blank nor white space, so they stop the trimming. The result is a view into `text`.
template <typename Predicate> std::string_view trim(std::string_view text, Predicate keepOut) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t length = 0;
        if (!keepOut(codePointAt(text, begin, length)))
            break;
        begin += length;
    }
    std::size_t end = text.size();
    while (end > begin) {
        std::size_t length = lastCodePointLength(text, end);
        std::size_t ignored = 0;
        if (!keepOut(codePointAt(text, end - length, ignored)))
            break;
        end -= length;
    }
    return text.substr(begin, end - begin);
}

} // namespace

// `at` must be inside `bytes`. Returns 0 for a malformed or cut-off sequence.
std::size_t utf8SequenceLength(ByteView bytes, std::size_t at) {
    std::uint8_t c = bytes[at];
    if (c < 0x80)
        return 1;
    std::size_t length;
    std::uint8_t low = 0x80, high = 0xBF;
    // C0 and C1 could only start overlong forms, and bytes above F4 would pass U+10FFFF, so
    // neither is accepted as a lead byte.
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        // The narrowed range of the second byte rules out overlong forms after E0 and F0, and
        // values above U+10FFFF after F4.
        if (c == 0xE0)
            low = 0xA0;
        if (c == 0xED)
            high = 0x9F; // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        if (c == 0xF0)
            low = 0x90;
        if (c == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    if (at + length > bytes.size())
        return 0;
    if (bytes[at + 1] < low || bytes[at + 1] > high)
        return 0;
    for (std::size_t k = 2; k < length; ++k) {
        if ((bytes[at + k] & 0xC0) != 0x80)
            return 0;
    }
    return length;
}

bool isValidUTF8(ByteView bytes) {
    std::size_t i = 0;
    const std::size_t n = bytes.size();
    while (i < n) {
        // Eight ASCII bytes at a time: most mail is ASCII.
        while (i + 8 <= n) {
            std::uint64_t word;
            // memcpy allows a read at any alignment; the mask tests the top bit of all eight
            // bytes, so byte order doesn't matter.
            std::memcpy(&word, bytes.data() + i, sizeof word);
            if (word & 0x8080808080808080ull)
                break;
            i += 8;
        }
        if (i >= n)
            break;
        // Reached at a word with a non-ASCII byte or in the last seven bytes; after one sequence
        // the loop tries whole words again.
        std::size_t length = utf8SequenceLength(bytes, i);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

// `index` must be inside `text`.
char32_t codePointAt(std::string_view text, std::size_t index, std::size_t& length) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[index + k]); };
    unsigned char c = byte(0);
    length = 1;
    if (c < 0x80)
        return c;
    std::size_t need = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
    if (need == 0 || c > 0xF4 || index + need > text.size())
        return 0xFFFD;
    if (!isValidUTF8(bytesOf(text.substr(index, need))))
        return 0xFFFD;
    // Keeps the payload bits of the lead byte, five, four or three of them. For C3 A9: C3 & 1F =
    // 3, then (3 << 6) | 29 = E9, "é".
    char32_t value = c & (0xFF >> (need + 1));
    for (std::size_t k = 1; k < need; ++k)
        value = (value << 6) | (byte(k) & 0x3F);
    length = need;
    return value;
}

void appendUTF8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        // U+20AC becomes E2 82 AC.
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

bool isBlank(char32_t c) {
    if (c == '\t' || c == ' ')
        return true;
    if (c < 0x80)
        return false;
    // Takes in the no-break space U+00A0, but not line ends.
    return u_charType(static_cast<UChar32>(c)) == U_SPACE_SEPARATOR;
}

bool isWhitespace(char32_t c) {
    // 09 to 0D are tab, LF, VT, FF and CR.
    if (c < 0x80)
        return c == ' ' || (c >= 0x09 && c <= 0x0D);
    return u_isUWhiteSpace(static_cast<UChar32>(c));
}

std::string_view trimBlanks(std::string_view text) {
    return trim(text, isBlank);
}
std::string_view trimWhitespace(std::string_view text) {
    return trim(text, isWhitespace);
}

std::string lowercased(std::string_view text) {
    if (isASCII(text))
        return ASCIICase::lowercased(text);
    // The root locale keeps the result independent of the user's language, such as the Turkish
    // dotless i.
    return ICUString::toUTF8(ICUString::fromUTF8(text).toLower(icu::Locale::getRoot()));
}

std::string uppercased(std::string_view text) {
    if (isASCII(text)) {
        std::string out(text);
        for (char& c : out) {
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
        }
        return out;
    }
    // The result may differ in length: "ß" becomes "SS".
    return ICUString::toUTF8(ICUString::fromUTF8(text).toUpper(icu::Locale::getRoot()));
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    // Both must be ASCII for the short path, since a non-ASCII character can fold to an ASCII one,
    // as the Kelvin sign does to "k".
    if (isASCII(a) && isASCII(b))
        return ASCIICase::equal(a, b);
    return ICUString::fromUTF8(a).caseCompare(ICUString::fromUTF8(b), U_FOLD_CASE_DEFAULT) == 0;
}

std::string_view prefixOfCharacters(std::string_view text, std::size_t count) {
    // ASCII other than CR (which joins a following LF) is one character a byte, and no ASCII byte after the
    // cut can join the character before it.
    std::string_view head = text.substr(0, count + 1);
    // The head has one byte more than the cut, to see what follows it: with "abc" and a combining
    // accent, a count of 3 must keep the accent, so ICU decides.
    if (isASCII(head) && head.find('\r') == std::string_view::npos)
        return text.substr(0, count);
    // Kept per thread because an iterator carries its text and position, and creating one is
    // costly.
    thread_local std::unique_ptr<icu::BreakIterator> characters = [] {
        UErrorCode status = U_ZERO_ERROR;
        return std::unique_ptr<icu::BreakIterator>(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    }();
    if (!characters)
        return text.substr(0, 0);
    UErrorCode status = U_ZERO_ERROR;
    UText* utext = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
    if (U_FAILURE(status))
        return text.substr(0, 0);
    characters->setText(utext, status);
    int32_t end = 0;
    for (std::size_t i = 0; i < count; ++i) {
        int32_t next = characters->next();
        if (next == icu::BreakIterator::DONE)
            break;
        // Over a UTF-8 UText, boundaries are byte offsets, so `end` can cut `text` directly. If
        // the text has fewer characters than `count`, it stays at the last boundary, the end.
        end = next;
    }
    // The iterator outlives this call while the caller's text may not, so it is detached before
    // the UText is closed.
    characters->setText(icu::UnicodeString());
    utext_close(utext);
    return text.substr(0, static_cast<std::size_t>(end));
}

} // namespace tolmo::UnicodeText
