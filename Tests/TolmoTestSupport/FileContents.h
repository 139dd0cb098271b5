#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tolmo::testing {

// The bytes of a file; empty when there is none.
std::string contents(const std::filesystem::path& path);

// Writes the bytes as the whole file, making its folder first.
void writeFile(const std::filesystem::path& path, std::string_view bytes);

} // namespace tolmo::testing
