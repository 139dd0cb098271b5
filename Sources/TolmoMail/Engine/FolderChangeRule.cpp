/*
 * Judges from a server's status answer whether a folder differs from the marks kept of its last
 * sync. The kind of modification sequence is worked out first from the statuses of several
 * folders, and the comparison then uses it to decide how far that number can be relied on. Checks
 * run in a fixed order and the first that applies names the reason.
 */
#include "TolmoMail/Engine/FolderChangeRule.h"

#include <set>

namespace tolmo {

std::string_view caseName(FolderChange change) {
    switch (change) {
    case FolderChange::unchanged:
        return "unchanged";
    case FolderChange::notAnswered:
        return "notAnswered";
    case FolderChange::neverSynced:
        return "neverSynced";
    case FolderChange::noModSeq:
        return "noModSeq";
    case FolderChange::uidValidity:
        return "uidValidity";
    case FolderChange::uidNext:
        return "uidNext";
    case FolderChange::count:
        return "count";
    case FolderChange::modSeq:
        return "modSeq";
    case FolderChange::unread:
        return "unread";
    case FolderChange::mailboxID:
        return "mailboxID";
    }
    return "unchanged";
}

std::string_view caseName(ModSeqKind kind) {
    switch (kind) {
    case ModSeqKind::none:
        return "none";
    case ModSeqKind::perFolder:
        return "perFolder";
    case ModSeqKind::accountWide:
        return "accountWide";
    }
    return "none";
}

namespace FolderChangeRule {

// Values 5, 5, 5 give accountWide; 5 and 9 give perFolder. A single folder with a positive value
// also counts as accountWide, and missing or zero values are left out.
ModSeqKind kind(const std::vector<std::optional<imap::FolderStatus>>& statuses) {
    std::set<std::int64_t> positive;
    for (const auto& status : statuses)
        if (status && status->highestModSeq && *status->highestModSeq >= 1)
            positive.insert(*status->highestModSeq);
    if (positive.empty())
        return ModSeqKind::none;
    return positive.size() == 1 ? ModSeqKind::accountWide : ModSeqKind::perFolder;
}

FolderChange compare(const std::optional<imap::FolderStatus>& status, const FolderMarks& marks,
                     ModSeqKind kind) {
    if (!status || !status->uidNext)
        return FolderChange::notAnswered;
    if (!marks.uidValidity || !marks.uidNext || !marks.count)
        return FolderChange::neverSynced;
    if (kind == ModSeqKind::none)
        return FolderChange::noModSeq;
    if (status->uidValidity != *marks.uidValidity)
        return FolderChange::uidValidity;
    // Compared only when both sides have an ID, so a server that gives none causes no difference
    // here.
    if (status->mailboxID && marks.mailboxID && *status->mailboxID != *marks.mailboxID)
        return FolderChange::mailboxID;
    if (*status->uidNext != *marks.uidNext)
        return FolderChange::uidNext;
    if (status->messageCount != *marks.count)
        return FolderChange::count;
    auto positive = [](const std::optional<std::int64_t>& modSeq) { return modSeq && *modSeq >= 1; };
    bool bothKnowModSeq = positive(status->highestModSeq) && positive(marks.highestModSeq);
    // A shared number does not tell which folder changed, so the unread counts must be known and
    // equal too. A modification sequence missing on either side is passed over here.
    if (kind == ModSeqKind::accountWide) {
        if (!status->unseenCount || !marks.unread || *status->unseenCount != *marks.unread)
            return FolderChange::unread;
        if (bothKnowModSeq && *status->highestModSeq != *marks.highestModSeq)
            return FolderChange::modSeq;
        return FolderChange::unchanged;
    }
    // Per folder the number is the last evidence needed, so lacking it on either side cannot count
    // as unchanged. With both known, 120 against a kept 118 gives modSeq.
    if (!bothKnowModSeq)
        return FolderChange::noModSeq;
    return *status->highestModSeq == *marks.highestModSeq ? FolderChange::unchanged : FolderChange::modSeq;
}

} // namespace FolderChangeRule

} // namespace tolmo
