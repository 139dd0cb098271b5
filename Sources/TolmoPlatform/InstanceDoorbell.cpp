/*
 * Lets one process signal another by connecting to a Unix socket in a folder both know. The
 * constructor binds and listens, then hands the descriptor to a shared Listener, which waits for
 * callers, accepts and closes them, calls the callback and waits again. ring() is the other end:
 * it builds the same path and reports whether the connect succeeded.
 */
#include "TolmoPlatform/InstanceDoorbell.h"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <system_error>
#include <unistd.h>

namespace tolmo {

namespace {

sockaddr_un address(const std::filesystem::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string text = path.string();
    // The closing zero has to fit as well: with the 108 bytes Linux gives sun_path, a path of 107
    // bytes passes and one of 108 throws.
    if (text.size() >= sizeof address.sun_path)
        throw std::system_error(ENAMETOOLONG, std::generic_category(), "doorbell path too long");
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    return address;
}

std::system_error lastError(const char* what) {
    return {errno, std::generic_category(), what};
}

} // namespace

struct InstanceDoorbell::Listener : std::enable_shared_from_this<Listener> {
    Listener(boost::asio::any_io_executor executor, int fd, std::function<void()> rung)
        : socket(std::move(executor), fd), rung(std::move(rung)) {}

    void listen() {
        socket.async_wait(boost::asio::posix::stream_descriptor::wait_read,
                          [self = weak_from_this()](const boost::system::error_code& error) {
                              // The handler holds a weak pointer, so a pending wait doesn't keep
                              // the Listener alive; once the owner has gone, lock() gives null and
                              // the chain of waits ends.
                              auto listener = self.lock();
                              if (error || !listener)
                                  return;
                              // Each waiting ring is taken and dropped at once: connecting was the message.
                              while (true) {
                                  const int caller = ::accept4(listener->socket.native_handle(), nullptr,
                                                               nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
                                  // The listening socket is non-blocking, so an empty queue gives
                                  // -1 instead of a hang. Three queued callers mean three calls of
                                  // rung() before the next wait.
                                  if (caller < 0)
                                      break;
                                  ::close(caller);
                                  listener->rung();
                              }
                              listener->listen();
                          });
    }

    boost::asio::posix::stream_descriptor socket;
    std::function<void()> rung;
};

InstanceDoorbell::InstanceDoorbell(boost::asio::any_io_executor executor, const std::filesystem::path& folder,
                                   std::function<void()> rung)
    : path_(folder / fileName) {
    const auto where = address(path_);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        throw lastError("doorbell socket not made");
    // The lock is ours, so a socket file here is a crashed run's.
    ::unlink(path_.c_str());
    // bind creates the file with 0777 less the umask, so 0177 leaves 0600. The umask is
    // process-wide, hence put back at once.
    const mode_t before = ::umask(0177);
    const int bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&where), sizeof where);
    ::umask(before);
    if (bound < 0 || ::listen(fd, 8) < 0) {
        // Taken before close, which may overwrite errno.
        const auto error = lastError("doorbell not listening");
        ::close(fd);
        throw error;
    }
    listener_ = std::make_shared<Listener>(std::move(executor), fd, std::move(rung));
    // Not done in Listener's constructor: weak_from_this() is empty until a shared_ptr owns the
    // object.
    listener_->listen();
}

InstanceDoorbell::~InstanceDoorbell() {
    boost::system::error_code ignored;
    listener_->socket.close(ignored);
    ::unlink(path_.c_str());
}

bool InstanceDoorbell::ring(const std::filesystem::path& folder) {
    sockaddr_un where{};
    try {
        where = address(folder / fileName);
    } catch (const std::system_error&) {
        return false;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    // On a Unix socket a non-blocking connect is decided at once: a missing file, no listener
    // behind it or a full queue all give false.
    const bool rang = ::connect(fd, reinterpret_cast<const sockaddr*>(&where), sizeof where) == 0;
    ::close(fd);
    return rang;
}

} // namespace tolmo
