#pragma once

#include <optional>
#include <string_view>

namespace tolmo::HTMLEntities {

// The text of a named character reference, its name given without "&" and ";" (case matters: "Aacute" and
// "aacute" differ); none for a name HTML doesn't know.
std::optional<std::string_view> text(std::string_view name);

} // namespace tolmo::HTMLEntities
