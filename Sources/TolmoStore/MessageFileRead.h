#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace tolmo {

// The file's bytes as they were when it was opened: a writer only ever replaces a message file by renaming a
// new one over it, so an open file never changes under the reader. None when the file is not there; any
// other failure is thrown as std::filesystem::filesystem_error. Symbolic links are not followed.
std::optional<std::vector<std::uint8_t>> readMessageFile(const std::filesystem::path& path);

} // namespace tolmo
