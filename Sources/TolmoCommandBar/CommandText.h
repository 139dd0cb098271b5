#pragma once

// How the command bar compares what is typed with the words of its commands: lower-cased by the default
// case mapping (the same in every locale), cut into words at U+0020 only, compared under canonical
// equivalence, and tested for prefixes by whole characters. Texts in plain ASCII take byte-wise shortcuts.

#include <string>
#include <string_view>
#include <vector>

namespace tolmo::CommandText {

// The canonical composition, so canonically equivalent texts are equal byte for byte.
std::string canonical(std::string_view text);
// Lower-cased, then canonical.
std::string folded(std::string_view text);
// The folded text cut at U+0020; runs of spaces and spaces at either end give no empty words. Tabs and
// other blanks stay inside words.
std::vector<std::string> words(std::string_view text);
// `text` begins with `prefix` and the cut falls between two characters (grapheme clusters), so "e" is no
// prefix of "e" followed by a combining accent. Both texts canonical.
bool beginsWith(std::string_view text, std::string_view prefix);
// Without the space separators and tabs at either end; line breaks stay.
std::string_view trimmed(std::string_view text);

} // namespace tolmo::CommandText
