#include "TolmoShared/DataFolder.h"

#include <csignal>
#include <cstdio>
#include <exception>

int main() {
    try {
        tolmo::DataFolder::createIfMissing();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "tolmo cannot open its data: %s\n", error.what());
        return 1;
    }
    sigset_t quit;
    sigemptyset(&quit);
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&quit, signal);
    pthread_sigmask(SIG_BLOCK, &quit, nullptr);
    int received = 0;
    sigwait(&quit, &received);
    return 0;
}
