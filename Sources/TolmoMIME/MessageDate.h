#pragma once

#include <chrono>
#include <optional>
#include <string_view>

namespace tolmo::MessageDate {

using Date = std::chrono::system_clock::time_point;

// The point in time of a Date field: comments removed, whitespace runs made one blank, then the first of
// six RFC 5322-style patterns that reads the whole text; none when none does.
std::optional<Date> parse(std::string_view field);

} // namespace tolmo::MessageDate
