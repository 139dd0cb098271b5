/*
 * Reads and writes whole files for the tests, through streams or, where flushing matters, through
 * plain system calls.
 */
#include "TolmoTestSupport/FileContents.h"

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace tolmo::testing {

// A file that cannot be opened reads as an empty string, just like an empty one.
std::string contents(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void writeFile(const std::filesystem::path& path, std::string_view bytes) {
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// The bytes go out in one write; a failed open or a short write ends the process.
void writeFilePlainly(const std::filesystem::path& path, std::span<const std::uint8_t> bytes, bool flushed) {
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (descriptor < 0 || ::write(descriptor, bytes.data(), bytes.size()) != ssize_t(bytes.size()))
        std::abort();
    // fdatasync returns once the data has been handed to the storage device, not just to the page
    // cache.
    if (flushed)
        ::fdatasync(descriptor);
    ::close(descriptor);
}

} // namespace tolmo::testing
