#pragma once

// The letters and colour of a person shown without a picture. Both come from the display name or, failing
// that, the address's local part, so one person looks the same on every run and in every window.

#include "TolmoCommon/Kit/DataColour.h"

#include <optional>
#include <string>
#include <string_view>

namespace tolmo::Initials {

// One or two user-perceived characters, upper-cased with the full mapping ("ß" becomes "SS"); "?" when
// the name and address give nothing.
std::string of(const std::optional<std::string>& name, std::string_view address);
// From 0 to 359; depends on nothing but the display text.
int hue(const std::optional<std::string>& name, std::string_view address);
DataColour colour(int hue);

} // namespace tolmo::Initials

namespace tolmo::InitialsAvatar {

// The letters' size for a disc: 36% of its diameter, to the nearest whole point (halves away from zero);
// 0 for a diameter that is not a positive number.
double letterSize(double diameter);

} // namespace tolmo::InitialsAvatar
