#pragma once

#include "TolmoStore/FileCalls.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace tolmo {

class MailTree;

// A whole message written into the mail tree as it arrives, in a file that has no name until the store
// names it as the message's: nothing can read or adopt it before then, and a write cut by a failure or a
// power cut leaves nothing behind (the file system frees an unnamed file when it is closed or at the next
// mount). The store flushes it before it names it. Used by one task at a time.
class IncomingMessageFile {
public:
    // Opens one in the tree's root. Throws the file system's error, EOPNOTSUPP or EISDIR where the file
    // system has no unnamed files.
    explicit IncomingMessageFile(const MailTree& tree);
    IncomingMessageFile(IncomingMessageFile&& other) noexcept;
    IncomingMessageFile& operator=(IncomingMessageFile&&) = delete;
    ~IncomingMessageFile();

    void append(std::span<const std::uint8_t> bytes);
    void clear();
    std::uint64_t size() const { return size_; }
    // Up to `into.size()` bytes from `offset`; fewer only at the end.
    std::size_t read(std::uint64_t offset, std::span<std::uint8_t> into) const;
    std::vector<std::uint8_t> readAll() const;

    // For the tree, which flushes and names it.
    int descriptor() const { return file_; }
    const FileCalls& calls() const { return *calls_; }
    // Where it lies, for errors.
    const std::filesystem::path& directory() const { return directory_; }

private:
    const FileCalls* calls_;
    std::filesystem::path directory_;
    int file_ = -1;
    std::uint64_t size_ = 0;
};

} // namespace tolmo
