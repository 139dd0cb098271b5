#include "TolmoPlatform/BrowserLauncher.h"

#include "TolmoPlatform/HTTPAddress.h"

#include <cerrno>
#include <future>
#include <memory>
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
    // xdg-open may wait for the browser, so it is reaped aside (no zombie is left); an exit that says no
    // browser took the address comes soon, and is waited for that long.
    auto exited = std::make_shared<std::promise<int>>();
    std::future<int> status = exited->get_future();
    std::thread([child, exited] {
        int code = 0;
        while (waitpid(child, &code, 0) < 0 && errno == EINTR) {
        }
        exited->set_value(code);
    }).detach();
    if (status.wait_for(refusalWait) != std::future_status::ready)
        return true; // still running: the browser has it
    const int code = status.get();
    return WIFEXITED(code) && WEXITSTATUS(code) == 0;
}

} // namespace tolmo
