/*
 * Keeps a short list of unfinished transfers in a text file, one line of six space-separated
 * fields for each. A change reads the whole list, edits it in memory and writes it all anew, with
 * the mutex held throughout by begin and end. The private read and write take no lock themselves,
 * so they must be called with it held. An entry is identified by its source folder and UID
 * together.
 */
#include "TolmoMail/Engine/Actions/TransferJournal.h"

#include "TolmoStore/MailStore.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <system_error>
#include <unistd.h>

namespace tolmo {

namespace {

// The Message-ID comes from mail: written as hex, no byte of it can break a line or a field.
std::string hex(std::string_view text) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string written;
    // Unsigned, so that bytes above 127 do not give a negative index. "<a" becomes "3c61".
    for (unsigned char c : text) {
        written += digits[c >> 4];
        written += digits[c & 15];
    }
    return written;
}

// Gives nothing for an odd length or a character that is not a hex digit; empty input gives an
// empty string.
std::optional<std::string> unhex(std::string_view written) {
    if (written.size() % 2 != 0)
        return std::nullopt;
    std::string text;
    for (std::size_t i = 0; i < written.size(); i += 2) {
        unsigned value = 0;
        auto [end, error] = std::from_chars(written.data() + i, written.data() + i + 2, value, 16);
        // The end check matters for a pair such as "3g": from_chars reads the 3 without error and
        // stops before the g.
        if (error != std::errc() || end != written.data() + i + 2)
            return std::nullopt;
        text += char(value);
    }
    return text;
}

// Without a precision, to_chars writes the shortest text that reads back as the same double. Later
// sync times are compared with these by equality, so rounding would make an unchanged time look
// new.
std::string timeText(const std::optional<double>& at) {
    if (!at)
        return "-";
    char buffer[32];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, *at);
    return std::string(buffer, end);
}

// The outer optional is empty when the text is unreadable, the inner one when it is "-", meaning
// no sync time. "1.5x" is refused because text is left over.
std::optional<std::optional<double>> timeOf(const std::string& text) {
    if (text == "-")
        return std::optional<double>();
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return std::optional<double>(value);
}

// Takes its reason from errno.
[[noreturn]] void fail(const std::filesystem::path& path, const char* what) {
    throw std::filesystem::filesystem_error(what, path, std::error_code(errno, std::generic_category()));
}

} // namespace

// For a tree rooted at /data/messages this gives /data/transfers.pending.
std::filesystem::path TransferJournal::besideStore(const MailStore& store) {
    return store.tree().root().parent_path() / fileName;
}

void TransferJournal::begin(const Entry& entry) {
    std::lock_guard lock(mutex_);
    auto entries = read();
    // A transfer tried again replaces its earlier entry and goes to the end, which keeps the list
    // oldest first.
    std::erase_if(entries, [&](const Entry& each) {
        return each.sourceFolderID == entry.sourceFolderID && each.uid == entry.uid;
    });
    entries.push_back(entry);
    write(entries);
}

void TransferJournal::end(std::int64_t sourceFolderID, std::int64_t uid) {
    std::lock_guard lock(mutex_);
    auto entries = read();
    const auto before = entries.size();
    std::erase_if(
        entries, [&](const Entry& each) { return each.sourceFolderID == sourceFolderID && each.uid == uid; });
    // Nothing matched, so the file need not be rewritten and flushed.
    if (entries.size() == before)
        return;
    try {
        write(entries);
    } catch (const std::exception&) {
    }
}

std::vector<TransferJournal::Entry> TransferJournal::entries() const {
    std::lock_guard lock(mutex_);
    return read();
}

// A missing file reads as an empty list, because getline fails at once.
std::vector<TransferJournal::Entry> TransferJournal::read() const {
    std::vector<Entry> entries;
    std::ifstream in(file_);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        Entry entry;
        std::string messageID, sourceAt, destinationAt;
        if (!(fields >> entry.sourceFolderID >> entry.uid >> entry.destinationFolderID >> messageID >>
              sourceAt >> destinationAt))
            continue;
        // An empty ID is stored as "-", since an empty field would vanish between spaces and shift
        // the ones after it.
        auto id = unhex(messageID == "-" ? "" : messageID);
        auto source = timeOf(sourceAt);
        auto destination = timeOf(destinationAt);
        if (!id || !source || !destination)
            continue;
        entry.messageID = std::move(*id);
        entry.sourceSyncedAt = *source;
        entry.destinationSyncedAt = *destination;
        entries.push_back(std::move(entry));
    }
    return entries;
}

// One line looks like "3 41 7 3c61 1.5 -": source folder, UID, destination folder, Message-ID in
// hex, and the two sync times.
void TransferJournal::write(const std::vector<Entry>& entries) const {
    std::string text;
    for (const auto& each : entries) {
        text += std::to_string(each.sourceFolderID) + " " + std::to_string(each.uid) + " " +
                std::to_string(each.destinationFolderID) + " " +
                (each.messageID.empty() ? std::string("-") : hex(each.messageID)) + " " +
                timeText(each.sourceSyncedAt) + " " + timeText(each.destinationSyncedAt) + "\n";
    }
    // In the same folder as the real file, so the rename stays within one file system.
    const auto staged = std::filesystem::path(file_).concat(".new");
    const int descriptor = ::open(staged.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (descriptor < 0)
        fail(staged, "cannot write the transfer journal");
    std::size_t written = 0;
    // write may take only part of the text or be interrupted by a signal, so it goes on from the
    // bytes already accepted.
    while (written < text.size()) {
        const auto count = ::write(descriptor, text.data() + written, text.size() - written);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            ::close(descriptor);
            fail(staged, "cannot write the transfer journal");
        }
        written += std::size_t(count);
    }
    // Flushed before the rename; otherwise a power cut could leave the final name on contents that
    // never reached the disk.
    if (::fsync(descriptor) != 0) {
        ::close(descriptor);
        fail(staged, "cannot flush the transfer journal");
    }
    ::close(descriptor);
    if (std::rename(staged.c_str(), file_.c_str()) != 0)
        fail(file_, "cannot replace the transfer journal");
    // Flushing the folder makes the rename itself last. This is best effort: the new file is
    // already in place, so a failure here is not reported.
    const int folder = ::open(file_.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
}

} // namespace tolmo
