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
    pid_t child = 0;
    if (posix_spawnp(&child, "xdg-open", nullptr, nullptr, arguments, environ) != 0)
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
