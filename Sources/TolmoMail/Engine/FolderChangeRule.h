#pragma once

#include "TolmoIMAP/Server/MailServerValues.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolmo {

// The rule's answer; the case names appear in the log.
enum class FolderChange {
    unchanged,
    notAnswered,
    neverSynced,
    noModSeq,
    uidValidity,
    uidNext,
    count,
    modSeq,
    unread,
    mailboxID, // the server's MAILBOXID differs: another folder under the stored name
};

// How the account's server numbers modification sequences.
enum class ModSeqKind {
    none,        // no folder reports a positive HIGHESTMODSEQ
    perFolder,   // at least two different positive values
    accountWide, // every positive value is the same one
};

// Whether a folder sync may leave an unchanged folder shut.
enum class SyncSkipping { allowed, refused };

// A folder's marks as stored from its last sync.
struct FolderMarks {
    std::optional<std::int64_t> uidValidity;
    std::optional<std::int64_t> uidNext;
    std::optional<std::int64_t> highestModSeq;
    std::optional<std::int64_t> count;
    std::optional<std::int64_t> unread;
    std::optional<std::string> mailboxID = std::nullopt;

    friend bool operator==(const FolderMarks&, const FolderMarks&) = default;
};

std::string_view caseName(FolderChange change);
std::string_view caseName(ModSeqKind kind);

// Whether a folder changed since its last sync, from one status answer alone.
namespace FolderChangeRule {

ModSeqKind kind(const std::vector<std::optional<imap::FolderStatus>>& statuses);

// The tests in a fixed order, the first that applies answering. Where both sides know the folder's
// HIGHESTMODSEQ it is compared under an account-wide kind too: a flag change moves it but neither the
// counts nor UIDNEXT. Where both know its MAILBOXID, a different one comes right after UIDVALIDITY: folders
// that traded names may agree in every count.
FolderChange compare(const std::optional<imap::FolderStatus>& status, const FolderMarks& marks,
                     ModSeqKind kind);

} // namespace FolderChangeRule

} // namespace tolmo
