#pragma once

#include <string>
#include <string_view>

namespace tolmo::HeaderWords {

// Decodes every RFC 2047 encoded word, wherever it stands (also inside quotes and words). Whitespace between
// two decoded words vanishes; neighbouring words of one charset are decoded as one, so a character cut
// between them reads whole; a word that doesn't decode stays as written.
std::string decode(std::string_view text);

} // namespace tolmo::HeaderWords
