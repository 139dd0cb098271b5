#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// Whole reads and writes on an open file, each call repeated after an interruption; errno tells why one
// failed.
namespace tolmo {

// Everything left to read; nothing when a read fails or the text would pass `limit` bytes.
std::optional<std::string> readToEnd(int fd, std::size_t limit = std::numeric_limits<std::size_t>::max());

// False when a write fails before every byte is written.
bool writeAll(int fd, std::string_view bytes);
inline bool writeAll(int fd, std::span<const std::uint8_t> bytes) {
    return writeAll(fd, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

} // namespace tolmo
