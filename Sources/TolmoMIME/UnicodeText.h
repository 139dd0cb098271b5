#pragma once

#include "TolmoMIME/Bytes.h"

#include <cstddef>
#include <string>
#include <string_view>

// Text helpers over UTF-8 strings in the sense every reader of mail uses: blanks are the Unicode space
// separators and the tab; whitespace is the White_Space property; a character is a grapheme cluster.
namespace tolmo::UnicodeText {

bool isValidUTF8(ByteView bytes);
// The length of the valid UTF-8 sequence that starts at `at`, or 0 when the bytes there are none.
std::size_t utf8SequenceLength(ByteView bytes, std::size_t at);
inline bool isValidUTF8(std::string_view text) {
    return isValidUTF8(bytesOf(text));
}

// The code point at `index` of valid or invalid UTF-8; an invalid byte reads as U+FFFD of length one.
char32_t codePointAt(std::string_view text, std::size_t index, std::size_t& length);
void appendUTF8(std::string& out, char32_t codePoint);

bool isBlank(char32_t c);
bool isWhitespace(char32_t c);

std::string_view trimBlanks(std::string_view text);
std::string_view trimWhitespace(std::string_view text);

// Full Unicode lower-case mapping (root locale).
std::string lowercased(std::string_view text);
std::string uppercased(std::string_view text);
bool equalsIgnoringCase(std::string_view a, std::string_view b);

// The longest prefix of at most `count` grapheme clusters.
std::string_view prefixOfCharacters(std::string_view text, std::size_t count);

} // namespace tolmo::UnicodeText
