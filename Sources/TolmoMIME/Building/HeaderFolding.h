#pragma once

#include <string>
#include <string_view>

namespace tolmo::HeaderFolding {

// Folds a header line ("Name: value", which may already hold folds) so that each of its lines is at most 78
// characters where white space allows: CR LF goes before a space or tab of the value, so unfolding gives the
// line back. Never folds before the value's first character or in front of trailing white space alone.
std::string fold(std::string_view line);

// The longest stretch of a header value that fold() can never break, so the shortest its longest line can
// be. The first stretch also carries the header's name ("Subject: ") in front of it.
std::size_t longestUnfoldable(std::string_view value);

} // namespace tolmo::HeaderFolding
