#pragma once

// What the application logged in a test's temporary home.

#include <chrono>
#include <filesystem>
#include <string>

namespace tolmo::testing {

// Everything the application's log files in `home` hold.
std::string loggedText(const std::filesystem::path& home);
// Whether the log files hold `text` within `limit`.
bool waitForLogged(const std::filesystem::path& home, const std::string& text,
                   std::chrono::milliseconds limit);

} // namespace tolmo::testing
