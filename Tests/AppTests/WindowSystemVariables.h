#pragma once

// Which window system the application started by a test sees. Every run is headless unless a test names
// one: a developer's own display never opens a window of a test.

#include <optional>
#include <string>

namespace tolmo::testing {

// Names the Qt platform (e.g. "offscreen", or "xcb" with `display`) for the programs started while it
// lives; the variables as they were come back after it.
class WindowSystemVariables {
public:
    explicit WindowSystemVariables(const std::string& platform, const std::optional<std::string>& display = {});
    ~WindowSystemVariables();
    WindowSystemVariables(const WindowSystemVariables&) = delete;
    WindowSystemVariables& operator=(const WindowSystemVariables&) = delete;
};

} // namespace tolmo::testing
