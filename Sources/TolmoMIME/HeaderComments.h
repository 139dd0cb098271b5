#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Comments of structured header fields (RFC 5322 §3.2.2): "(" to the matching ")", nested, with "\" quoting
// the character after it.
namespace tolmo::HeaderComments {

// The index just past the comment that opens at `open`; an unclosed comment runs to the end of the text.
std::size_t endOfComment(std::string_view text, std::size_t open);

// The text with each comment made one space, so that it still parts the words on either side.
std::string withoutComments(std::string_view text);

} // namespace tolmo::HeaderComments
