#pragma once

#include "TolmoCommon/AccountHealth.h"

#include <optional>
#include <string>

namespace tolmo::AccountHealthLine {

// The sentence the sidebar shows under an account's folders: a failure to reach the server, or a
// reached server whose watching for new mail does not run; nothing otherwise.
std::optional<std::string> text(const AccountHealthStatus& status);

} // namespace tolmo::AccountHealthLine
