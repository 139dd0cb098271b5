/*
 * Turns termination signals into calls on the Qt loop, in a fixed order: the constructor blocks
 * them, deliverTo builds the path from handler to loop before it unblocks them, and the destructor
 * blocks them again before taking that path apart. The handler knows only the process-wide
 * writeEnd, so one object at a time can listen.
 */
#include "QuitSignals.h"

#include <QSocketNotifier>

#include <array>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <pthread.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace tolmo {

namespace {

constexpr std::array quitSignals{SIGTERM, SIGINT, SIGHUP};

// The write end, for the handler; -1 while nothing listens.
std::atomic<int> writeEnd{-1};

extern "C" void writeSignal(int signal) {
    // write may change errno under the code that was interrupted.
    const int saved = errno;
    const int fd = writeEnd.load();
    if (fd >= 0) {
        const char byte = static_cast<char>(signal);
        [[maybe_unused]] const auto written = ::write(fd, &byte, 1); // a full pipe already holds a quit
    }
    errno = saved;
}

} // namespace

QuitSignals::QuitSignals() {
    sigemptyset(&signals_);
    for (int signal : quitSignals)
        sigaddset(&signals_, signal);
    pthread_sigmask(SIG_BLOCK, &signals_, &previous_);
}

QuitSignals::~QuitSignals() {
    // Blocking and clearing writeEnd come before the closing, so that the handler does not write
    // to a closed or reused descriptor.
    pthread_sigmask(SIG_BLOCK, &signals_, nullptr);
    writeEnd.store(-1);
    delete notifier_;
    for (int fd : ends_)
        if (fd >= 0)
            ::close(fd);
}

void QuitSignals::deliverTo(std::function<void()> quit) {
    if (notifier_)
        return;
    quit_ = std::move(quit);
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, ends_) != 0)
        throw std::runtime_error("the quit signals' socket pair cannot be made");
    writeEnd.store(ends_[1]);
    notifier_ = new QSocketNotifier(ends_[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { readPending(); });

    struct sigaction action {};
    action.sa_handler = writeSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : quitSignals)
        sigaction(signal, &action, nullptr);
    // Last, because a waiting signal is delivered right here and needs the handler and socket in
    // place.
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

void QuitSignals::readPending() {
    std::array<char, 64> bytes{};
    for (;;) {
        const auto count = ::read(ends_[0], bytes.data(), bytes.size());
        // The end is non-blocking: -1 means drained for now.
        if (count <= 0)
            return;
        for (ssize_t index = 0; index < count; ++index)
            quit_();
    }
}

} // namespace tolmo
