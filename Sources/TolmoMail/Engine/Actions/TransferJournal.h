#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolmo {

class MailStore;

// Transfers to another account that began and have no known end, in a small file beside the store: an
// entry is written before the copy is sent and taken out once the outcome is known, so a transfer cut short
// by a bound, a crash or a kill is finished or reported after the next syncs instead of leaving the message
// in both accounts unnoticed. Each write replaces the whole file atomically (a flushed private file, then
// rename), so a killed process never leaves a torn one. Shared between tasks.
class TransferJournal {
public:
    struct Entry {
        std::int64_t sourceFolderID = 0;
        std::int64_t uid = 0;
        std::int64_t destinationFolderID = 0;
        std::string messageID; // the Message-ID field as stored: how the copy is found after a sync
        // When each folder was last synced as the transfer began: the outcome is read only from syncs after.
        std::optional<double> sourceSyncedAt;
        std::optional<double> destinationSyncedAt;
        friend bool operator==(const Entry&, const Entry&) = default;
    };

    static constexpr std::string_view fileName = "transfers.pending";

    explicit TransferJournal(std::filesystem::path file) : file_(std::move(file)) {}
    // In the data folder, beside the store's tree of message files.
    static std::filesystem::path besideStore(const MailStore& store);

    // Throws std::filesystem::filesystem_error when the entry could not be kept.
    void begin(const Entry& entry);
    // Never throws: an entry left behind is settled again, harmlessly.
    void end(std::int64_t sourceFolderID, std::int64_t uid);
    // The entries left, oldest first; an unreadable line is skipped.
    std::vector<Entry> entries() const;

private:
    std::vector<Entry> read() const;
    void write(const std::vector<Entry>& entries) const;

    std::filesystem::path file_;
    mutable std::mutex mutex_;
};

} // namespace tolmo
