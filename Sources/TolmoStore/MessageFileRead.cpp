/*
 * Reads a whole message file into memory through one descriptor, telling an absent file apart from
 * every other failure.
 */
#include "TolmoStore/MessageFileRead.h"

#include "TolmoStore/FileCalls.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tolmo {

std::optional<std::vector<std::uint8_t>> readMessageFile(const std::filesystem::path& path) {
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (descriptor < 0) {
        // Only a missing name gives none; a symbolic link in the last component fails with ELOOP
        // and is thrown.
        if (errno == ENOENT)
            return std::nullopt;
        throwFileError(errno, "open", path);
    }
    // Closes the descriptor on every way out, the throws below included.
    struct Closer {
        int descriptor;
        ~Closer() { ::close(descriptor); }
    } closer{descriptor};
    struct stat attributes {};
    if (::fstat(descriptor, &attributes) != 0)
        throwFileError(errno, "fstat", path);
    std::vector<std::uint8_t> bytes;
    // The size only saves reallocations; the loop reads until end of file.
    bytes.reserve(std::size_t(attributes.st_size));
    std::uint8_t buffer[65536];
    for (;;) {
        const auto count = ::read(descriptor, buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            throwFileError(errno, "read", path);
        }
        if (count == 0)
            return bytes;
        bytes.insert(bytes.end(), buffer, buffer + count);
    }
}

} // namespace tolmo
