#pragma once

// The Content-ID an inline part is looked up by, from the "cid:" URL that names it: the URL after its
// scheme, percent escapes decoded ("cid:a%20b" is "a b"); one whose escapes do not decode is taken as
// written.

#include <string>
#include <string_view>

namespace tolmo::InlinePartKey {

std::string of(std::string_view url);

} // namespace tolmo::InlinePartKey
