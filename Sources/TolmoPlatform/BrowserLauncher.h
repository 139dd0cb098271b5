#pragma once

#include <chrono>
#include <string>

namespace tolmo {

// Opens an address in the user's default browser with xdg-open. The address is handed over as one
// argument, never through a shell, and with no descriptor of ours but the standard three; only http and
// https addresses are opened. False when the address was refused, xdg-open could not be started, or it
// failed within `refusalWait` (no browser to hand the address to); true once it succeeded or still runs
// after that wait.
inline constexpr std::chrono::milliseconds refusalWait{1500};
bool openInBrowser(const std::string& address);

} // namespace tolmo
