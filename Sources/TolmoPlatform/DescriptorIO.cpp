/*
 * Loops over the POSIX calls until the whole text has moved, since one read or write may handle
 * only part of it.
 */
#include "TolmoPlatform/DescriptorIO.h"

#include <cerrno>
#include <unistd.h>

namespace tolmo {

std::optional<std::string> readToEnd(int fd, std::size_t limit) {
    std::string text;
    char buffer[16384];
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        // Compares with the room left, so nothing overflows: with a limit of 10 and 8 bytes held,
        // 2 more fit and 3 fail.
        if (count < 0 || static_cast<std::size_t>(count) > limit - text.size())
            return std::nullopt;
        if (count == 0)
            return text;
        text.append(buffer, static_cast<std::size_t>(count));
    }
}

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t count = ::write(fd, bytes.data(), bytes.size());
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return false;
        // After a short write, the next round sends the rest.
        bytes.remove_prefix(static_cast<std::size_t>(count));
    }
    return true;
}

} // namespace tolmo
