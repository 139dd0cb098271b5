#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tolmo::PercentEncoding {

// Letters and digits of ASCII stay; every other byte becomes "%" and two upper-case hex digits. For names
// and identifiers whose every other character could mean something where they go.
std::string alphanumeric(std::string_view text);

// Letters and digits of ASCII and "-._~" stay; every other byte becomes "%" and two upper-case hex digits.
// Used for form and query values, where a "/" or "&" must not split the value.
std::string unreserved(std::string_view text);

// A query component of an address: as `unreserved`, and ":" and "/" stay as well.
std::string queryComponent(std::string_view text);

// "%XX" sequences decoded; a "+" stays a "+". Nothing when an escape is malformed.
std::optional<std::string> decode(std::string_view text);

} // namespace tolmo::PercentEncoding
