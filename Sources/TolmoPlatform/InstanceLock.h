#pragma once

// One application instance per data folder: an exclusive flock on a file in the folder, taken before the
// log, the session marker or the database are touched. The lock belongs to the open file, so it ends with
// the process however that ends (a crash included) and never outlives it in a child process.

#include <filesystem>
#include <optional>
#include <string_view>

namespace tolmo {

class InstanceLock {
public:
    static constexpr std::string_view fileName = "instance.lock";

    // Takes the lock in `folder`, or gives nothing when another instance holds it. Throws std::system_error
    // when the lock file can't be made or locked for any other reason.
    static std::optional<InstanceLock> acquire(const std::filesystem::path& folder);

    InstanceLock(InstanceLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    InstanceLock& operator=(InstanceLock&& other) noexcept;
    ~InstanceLock(); // releases it
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

private:
    explicit InstanceLock(int fd) : fd_(fd) {}
    int fd_;
};

} // namespace tolmo
