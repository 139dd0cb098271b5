#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace tolmo::testing {

// The bytes of a file; empty when there is none.
std::string contents(const std::filesystem::path& path);

// Writes the bytes as the whole file, making its folder first.
void writeFile(const std::filesystem::path& path, std::string_view bytes);

// Creates or truncates the file and writes the bytes with one call, flushed to the disk or not: the plain
// loop the store's own writes are measured against. Aborts on a failure.
void writeFilePlainly(const std::filesystem::path& path, std::span<const std::uint8_t> bytes, bool flushed);

} // namespace tolmo::testing
