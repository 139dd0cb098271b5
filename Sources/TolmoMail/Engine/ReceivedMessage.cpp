/*
 * Takes one message body in pieces and later hands it to the store, either from an unnamed file or
 * from memory. The constructor settles which: without `file_`, bytes gather in `held_`. The calls
 * run begin(), append() for each piece, then keep(). After a keep(), the next begin() makes
 * writing() ignore that body and those after it. store() comes last and reads the summary back
 * from the bytes written.
 */
#include "TolmoMail/Engine/ReceivedMessage.h"

#include "TolmoMIME/MIMEMessage.h"
#include "TolmoMIME/MIMESkeleton.h"

#include <cerrno>

namespace tolmo {

namespace {

// Only EOPNOTSUPP and EISDIR select the memory fallback; other file system errors leave the
// constructor.
std::optional<IncomingMessageFile> unnamedFileIn(const MailTree& tree) {
    try {
        return IncomingMessageFile(tree);
    } catch (const std::filesystem::filesystem_error& error) {
        const int number = error.code().value();
        if (number == EOPNOTSUPP || number == EISDIR)
            return std::nullopt;
        throw;
    }
}

} // namespace

ReceivedMessage::ReceivedMessage(const MailTree& tree) : file_(unnamedFileIn(tree)) {}

// An exception from `write` is stored instead of thrown, so the caller can go on feeding bytes;
// store() rethrows it.
template <typename Write> void ReceivedMessage::writing(Write write) {
    if (passesOver_ || failure_)
        return;
    try {
        write();
    } catch (...) {
        failure_ = std::current_exception();
    }
}

void ReceivedMessage::begin() {
    // Must be set before writing(), which tests it; otherwise clear() would wipe the kept message.
    passesOver_ = isKept_;
    writing([this] {
        if (file_)
            file_->clear();
        else
            held_.clear();
    });
}

void ReceivedMessage::append(std::span<const std::uint8_t> bytes) {
    writing([this, bytes] {
        if (file_)
            file_->append(bytes);
        else
            held_.insert(held_.end(), bytes.begin(), bytes.end());
    });
}

void ReceivedMessage::keep(std::int64_t) {
    isKept_ = true;
}

ReceivedMessage::Summary ReceivedMessage::summary() const {
    if (!file_) {
        const MIMEMessage message(held_);
        return {message.preview(), message.hasAttachments()};
    }
    MIMESkeleton skeleton;
    std::vector<std::uint8_t> buffer(64 * 1024);
    for (std::uint64_t offset = 0; offset < file_->size();) {
        const std::size_t count = file_->read(offset, buffer);
        // A read of nothing ends the loop, since `offset` would no longer advance.
        if (count == 0)
            break;
        skeleton.append(std::span(buffer).first(count));
        offset += count;
    }
    const MIMEMessage message(skeleton.finish());
    return {message.preview(), message.hasAttachments()};
}

boost::asio::awaitable<void> ReceivedMessage::store(const MailStore& store, std::int64_t messageID) const {
    if (failure_)
        std::rethrow_exception(failure_);
    Summary read = summary();
    if (file_)
        co_await store.storeMessage(*file_, std::move(read.preview), read.hasAttachments, messageID);
    else
        co_await store.storeMessage(held_, std::move(read.preview), read.hasAttachments, messageID);
}

std::vector<std::uint8_t> ReceivedMessage::bytes() const {
    return file_ ? file_->readAll() : held_;
}

} // namespace tolmo
