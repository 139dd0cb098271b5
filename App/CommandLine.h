#pragma once

// What `tolmo` answers on its command line without starting: --help and --version, and a refusal of any
// other argument, so a typo never starts a second copy of the application by surprise.

#include <optional>
#include <span>
#include <string_view>

namespace tolmo {

// The exit status when the arguments were answered here; nothing when the application should start.
std::optional<int> answerCommandLine(std::span<const std::string_view> arguments);

} // namespace tolmo
