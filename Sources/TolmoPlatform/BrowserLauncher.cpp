#include "TolmoPlatform/BrowserLauncher.h"

#include "TolmoPlatform/HTTPAddress.h"

#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace tolmo {

bool openInBrowser(const std::string& address) {
    auto parts = HTTPAddress::parse(address);
    if (!parts || (parts->scheme != "https" && parts->scheme != "http"))
        return false;
    for (unsigned char c : address)
        if (c <= ' ' || c == 0x7f)
            return false;
    std::string program = "xdg-open";
    char* arguments[] = {program.data(), const_cast<char*>(address.c_str()), nullptr};
    // The browser xdg-open starts lives on after us: it gets none of our descriptors, whatever their flags
    // (one opened by another thread a moment ago may not be close-on-exec yet).
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return false;
    pid_t child = 0;
    int started = posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    if (started == 0)
        started = posix_spawnp(&child, "xdg-open", &actions, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0)
        return false;
    // xdg-open may wait for the browser; reap it aside so no zombie is left.
    std::thread([child] {
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

} // namespace tolmo
