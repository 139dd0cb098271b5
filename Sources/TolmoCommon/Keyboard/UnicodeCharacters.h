#pragma once

// The few Unicode questions the keyboard layer asks of a key's text.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tolmo::UnicodeCharacters {

// The one scalar of `text`, when it is valid UTF-8 of exactly one scalar.
std::optional<char32_t> onlyScalar(std::string_view text);
// `text` is valid UTF-8 of exactly one user-perceived character (one extended grapheme cluster).
bool isOneCharacter(std::string_view text);
// `offset` (in bytes) falls between two user-perceived characters of valid UTF-8 `text`, or at either end.
bool isCharacterBoundary(std::string_view text, std::size_t offset);
// The canonical composition (NFC), so that canonically equivalent texts compare equal byte for byte.
std::string composed(std::string_view text);
// No scalar of `text` is white space, a control character, private use or unassigned. Invalid UTF-8 is
// not visible.
bool isVisible(std::string_view text);
// `scalar` in UTF-8.
std::string utf8(char32_t scalar);

} // namespace tolmo::UnicodeCharacters
