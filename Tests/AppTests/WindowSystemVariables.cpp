/*
 * Puts the Qt platform, and optionally a display, into this process's environment, which the
 * programs it starts inherit by default. The same three names are cleared at static initialisation
 * and again when an object is destroyed.
 */
#include "WindowSystemVariables.h"

#include <array>
#include <cstdlib>

namespace tolmo::testing {

namespace {

constexpr std::array variables{"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"};

void unsetAll() {
    for (const char* name : variables)
        unsetenv(name);
}

// Before any test: the headless default.
const bool headless = (unsetAll(), true);

} // namespace

WindowSystemVariables::WindowSystemVariables(const std::string& platform,
                                             const std::optional<std::string>& display) {
    (void)headless;
    setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
    if (display)
        setenv("DISPLAY", display->c_str(), 1);
}

WindowSystemVariables::~WindowSystemVariables() {
    unsetAll();
}

} // namespace tolmo::testing
