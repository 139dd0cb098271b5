#pragma once

#include <string_view>

namespace tolmo::AppIdentity {

// Names the data, log and settings folders, the system-log ident, the queue labels and the keyring service.
inline constexpr std::string_view bundleIdentifier = "app.tolmo.client";
inline constexpr std::string_view displayName = "tolmo";

} // namespace tolmo::AppIdentity
