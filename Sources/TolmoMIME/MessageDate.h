#pragma once

#include <chrono>
#include <optional>
#include <string_view>

namespace tolmo::MessageDate {

using Date = std::chrono::system_clock::time_point;

// The point in time of a Date field in any form RFC 5322 allows, its obsolete ones included: the weekday
// optional, seconds optional, two- and three-digit years, zone names, comments and folding between the
// tokens. None when the text is no such date or its year lies outside what Date holds.
std::optional<Date> parse(std::string_view field);

} // namespace tolmo::MessageDate
