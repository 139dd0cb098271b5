#pragma once

#include <string>
#include <string_view>

namespace tolmo::HTMLText {

// Flat text: comments (conditional ones included), head, style, script and title elements and every tag
// become one space each, character references (named, decimal and hexadecimal) are decoded, and all other
// whitespace stays as it came.
std::string plainText(std::string_view html);

// Readable text with line structure: line breaks for <br>, list items and block ends, "- " before list
// items, spaces collapsed, at most one empty line in a row, nothing blank at either end.
std::string plainPart(std::string_view html);

} // namespace tolmo::HTMLText
