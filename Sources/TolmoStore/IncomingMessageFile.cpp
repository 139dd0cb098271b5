/*
 * Holds one open descriptor for a growing message, keeps its length alongside and reads it back by
 * offset. Writes go through `FileCalls`, while reading and closing call the system directly.
 */
#include "TolmoStore/IncomingMessageFile.h"

#include "TolmoStore/MailTree.h"

#include <cerrno>
#include <unistd.h>
#include <utility>

namespace tolmo {

IncomingMessageFile::IncomingMessageFile(const MailTree& tree)
    : calls_(&tree.calls()), directory_(tree.root()) {
    // The directory must exist before a file can be opened in it.
    calls_->makeDirectories(directory_);
    file_ = calls_->openUnnamedFile(directory_);
}

// The source is left with -1, so only one of the two objects closes the descriptor.
IncomingMessageFile::IncomingMessageFile(IncomingMessageFile&& other) noexcept
    : calls_(other.calls_), directory_(std::move(other.directory_)), file_(std::exchange(other.file_, -1)),
      size_(std::exchange(other.size_, 0)) {}

IncomingMessageFile::~IncomingMessageFile() {
    if (file_ >= 0)
        ::close(file_);
}

void IncomingMessageFile::append(std::span<const std::uint8_t> bytes) {
    calls_->appendToFile(file_, bytes, directory_);
    // Counted only once the whole append has succeeded; a throw leaves the size as it was.
    size_ += bytes.size();
}

void IncomingMessageFile::clear() {
    calls_->truncateFile(file_, directory_);
    size_ = 0;
}

std::size_t IncomingMessageFile::read(std::uint64_t offset, std::span<std::uint8_t> into) const {
    std::size_t done = 0;
    while (done < into.size()) {
        // `pread` may return fewer bytes than asked, hence the loop, and it doesn't move the
        // file's own offset.
        const ssize_t count = ::pread(file_, into.data() + done, into.size() - done, off_t(offset + done));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            throwFileError(errno, "cannot read a file", directory_);
        if (count == 0)
            break;
        done += std::size_t(count);
    }
    return done;
}

std::vector<std::uint8_t> IncomingMessageFile::readAll() const {
    std::vector<std::uint8_t> bytes(size_);
    // `read` fills the buffer before the resize trims it to the bytes actually found.
    bytes.resize(read(0, bytes));
    return bytes;
}

} // namespace tolmo
