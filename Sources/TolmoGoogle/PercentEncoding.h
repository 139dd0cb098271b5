#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tolmo::PercentEncoding {

// Letters and digits of ASCII and "-._~" stay; every other byte becomes "%" and two upper-case hex digits.
// Used for form values and path segments, where a "/" must not split the segment.
std::string unreserved(std::string_view text);

// A query component of an address: as `unreserved`, and ":" and "/" stay as well.
std::string queryComponent(std::string_view text);

// "%XX" sequences decoded; a "+" stays a "+". Nothing when an escape is malformed.
std::optional<std::string> decode(std::string_view text);

} // namespace tolmo::PercentEncoding
