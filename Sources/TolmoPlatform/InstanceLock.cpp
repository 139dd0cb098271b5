/*
 * Takes an exclusive flock without waiting and wraps the open descriptor in a move-only object.
 * Closing that descriptor, on destruction or when another lock is moved in, releases the lock. The
 * file itself stays in the folder; only the flock on it counts.
 */
#include "TolmoPlatform/InstanceLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <system_error>
#include <unistd.h>

namespace tolmo {

std::optional<InstanceLock> InstanceLock::acquire(const std::filesystem::path& folder) {
    std::filesystem::path path = folder / fileName;
    // Close-on-exec: a program the application starts must not keep the lock after the application ends.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        throw std::system_error(errno, std::generic_category(), "the instance lock can't be opened");
    // Owns fd from here, so the exits below that give no lock still close it.
    InstanceLock lock(fd);
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return lock;
        if (errno == EWOULDBLOCK)
            return std::nullopt;
        // A signal only interrupted the attempt, so EINTR goes round again.
        if (errno != EINTR)
            throw std::system_error(errno, std::generic_category(), "the instance lock can't be taken");
    }
}

InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

InstanceLock::~InstanceLock() {
    if (fd_ >= 0)
        ::close(fd_);
}

} // namespace tolmo
