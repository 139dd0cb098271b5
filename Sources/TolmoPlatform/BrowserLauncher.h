#pragma once

#include <string>

namespace tolmo {

// Opens an address in the user's default browser with xdg-open. The address is handed over as one
// argument, never through a shell, and with no descriptor of ours but the standard three; only http and
// https addresses are opened. Returns at once; false when
// xdg-open could not be started or the address was refused.
bool openInBrowser(const std::string& address);

} // namespace tolmo
