#pragma once

// A link clicked in a message opens outside, in the desktop's handler, only when it is an "http" or
// "https" address with a host or a "mailto" address; everything else ("javascript:", "file:", "data:",
// our own schemes, a relative reference) opens nothing.

#include <optional>
#include <string>
#include <string_view>

namespace tolmo::OutsideLink {

// The link as it is handed on: without the blanks and control characters around it and inside its
// scheme, the scheme in lower case. None when it may not open.
std::optional<std::string> normalised(std::string_view href);

} // namespace tolmo::OutsideLink
