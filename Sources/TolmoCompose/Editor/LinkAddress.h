#pragma once

// What a link made in the editor may point to: a web address with a host ("http", "https") or a mail
// address ("mailto"). Anything else ("javascript:", "file:", "data:", a bare word) would be a trap in the
// sent mail, so it is refused with a sentence.

#include <optional>
#include <string>
#include <string_view>

namespace tolmo::LinkAddress {

// The address as the link takes it (blanks around it dropped, the scheme in lower case); none when refused.
std::optional<std::string> accepted(std::string_view typed);

inline constexpr std::string_view refusal =
    "A link can only be a web address (http or https) or a mail address (mailto).";

} // namespace tolmo::LinkAddress
