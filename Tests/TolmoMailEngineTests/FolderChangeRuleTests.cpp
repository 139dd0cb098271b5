/*
 * Checks, with tables of cases, how a folder's STATUS values and the marks stored for it become
 * one verdict on what changed. One test sorts the modseqs of a list of statuses into a kind; the
 * other passes such a kind, with a status and marks, to the comparison. Some rows differ from the
 * marks in two fields at once, so they fix the order of the checks and not just their outcome.
 * Both functions are called on plain values, without a server or a store.
 */
#include "TolmoMail/Engine/FolderChangeRule.h"

#include <gtest/gtest.h>

namespace tolmo {
namespace {

using imap::FolderStatus;

// Takes UIDNEXT second, unlike the member order of FolderStatus, where the count and the unseen
// count come before it: status(10, 50, 20, 3, 41) equals FolderStatus{10, 20, 3, 50, 41}.
FolderStatus status(std::int64_t uidValidity, std::int64_t uidNext, std::int64_t count,
                    std::optional<std::int64_t> unseen, std::optional<std::int64_t> modSeq) {
    FolderStatus value;
    value.uidValidity = uidValidity;
    value.uidNext = uidNext;
    value.messageCount = count;
    value.unseenCount = unseen;
    value.highestModSeq = modSeq;
    return value;
}

FolderStatus named(FolderStatus value, std::string mailboxID) {
    value.mailboxID = std::move(mailboxID);
    return value;
}

TEST(FolderChangeRule, KindComesFromThePositiveModSeqs) {
    struct Case {
        std::vector<std::optional<FolderStatus>> statuses;
        ModSeqKind kind;
    };
    // Missing statuses, missing modseqs and zeros carry no evidence. Two folders at 5 read as one
    // counter for the account, 5 and 6 as a counter for each folder, and a lone 7 has nothing to
    // contradict it, so it counts as account-wide.
    const std::vector<Case> cases{
        {{}, ModSeqKind::none},
        {{std::nullopt, std::nullopt}, ModSeqKind::none},
        {{status(1, 2, 1, 0, 0), status(1, 2, 1, 0, std::nullopt)}, ModSeqKind::none},
        {{status(1, 2, 1, 0, 5), std::nullopt, status(1, 2, 1, 0, 5)}, ModSeqKind::accountWide},
        {{status(1, 2, 1, 0, 5), status(1, 2, 1, 0, 6)}, ModSeqKind::perFolder},
        {{status(1, 2, 1, 0, 7)}, ModSeqKind::accountWide},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(FolderChangeRule::kind(cases[i].statuses), cases[i].kind);
    }
}

TEST(FolderChangeRule, TheFirstTestThatAppliesAnswers) {
    // Read as UIDVALIDITY 10, UIDNEXT 50, modseq 41, count 20, unseen 3; the matching status is
    // status(10, 50, 20, 3, 41).
    const FolderMarks synced{10, 50, 41, 20, 3};
    struct Case {
        const char* name;
        std::optional<FolderStatus> status;
        FolderMarks marks;
        ModSeqKind kind;
        FolderChange answer;
    };
    // Once the earlier checks pass, the kind decides. An account-wide modseq is backed by the
    // unseen count, and a status without one answers unread. A per-folder modseq stands alone: 9
    // unseen against 3 is still unchanged at 41. An unknown stored modseq also splits the kinds:
    // account-wide passes it as unchanged, per folder answers noModSeq.
    const std::vector<Case> cases{
        {"no status", std::nullopt, synced, ModSeqKind::perFolder, FolderChange::notAnswered},
        {"no UIDNEXT", FolderStatus{10, 20, 3, std::nullopt, 41}, synced, ModSeqKind::perFolder,
         FolderChange::notAnswered},
        {"marks without a count", status(10, 50, 20, 3, 41), FolderMarks{10, 50, 41, std::nullopt, 3},
         ModSeqKind::perFolder, FolderChange::neverSynced},
        {"no modseq before a UIDVALIDITY change", status(11, 50, 20, 3, std::nullopt), synced,
         ModSeqKind::none, FolderChange::noModSeq},
        {"UIDVALIDITY before UIDNEXT", status(11, 51, 20, 3, 41), synced, ModSeqKind::perFolder,
         FolderChange::uidValidity},
        {"UIDNEXT", status(10, 51, 20, 3, 41), synced, ModSeqKind::perFolder, FolderChange::uidNext},
        // Folders that traded names may agree in every count but their MAILBOXID.
        {"MAILBOXID before UIDNEXT", named(status(10, 51, 20, 3, 41), "F2"),
         FolderMarks{10, 50, 41, 20, 3, "F1"}, ModSeqKind::accountWide, FolderChange::mailboxID},
        {"MAILBOXID alike", named(status(10, 50, 20, 3, 41), "F1"), FolderMarks{10, 50, 41, 20, 3, "F1"},
         ModSeqKind::accountWide, FolderChange::unchanged},
        {"MAILBOXID on one side only", named(status(10, 50, 20, 3, 41), "F2"), synced,
         ModSeqKind::accountWide, FolderChange::unchanged},
        {"count", status(10, 50, 19, 3, 41), synced, ModSeqKind::perFolder, FolderChange::count},
        {"account-wide without an unseen count", status(10, 50, 20, std::nullopt, 41), synced,
         ModSeqKind::accountWide, FolderChange::unread},
        {"account-wide, unseen differs", status(10, 50, 20, 4, 41), synced, ModSeqKind::accountWide,
         FolderChange::unread},
        {"account-wide, same unseen count and modseq", status(10, 50, 20, 3, 41), synced,
         ModSeqKind::accountWide, FolderChange::unchanged},
        {"account-wide, stored modseq unknown", status(10, 50, 20, 3, 99),
         FolderMarks{10, 50, std::nullopt, 20, 3}, ModSeqKind::accountWide, FolderChange::unchanged},
        // A flag change moves only the modseq: it must not read as unchanged.
        {"account-wide, modseq moved", status(10, 50, 20, 3, 42), synced, ModSeqKind::accountWide,
         FolderChange::modSeq},
        {"per folder, status modseq 0", status(10, 50, 20, 3, 0), synced, ModSeqKind::perFolder,
         FolderChange::noModSeq},
        {"per folder, stored modseq unknown", status(10, 50, 20, 3, 41),
         FolderMarks{10, 50, std::nullopt, 20, 3}, ModSeqKind::perFolder, FolderChange::noModSeq},
        {"per folder, modseq moved", status(10, 50, 20, 3, 42), synced, ModSeqKind::perFolder,
         FolderChange::modSeq},
        {"per folder, equal whatever the unseen counts", status(10, 50, 20, 9, 41), synced,
         ModSeqKind::perFolder, FolderChange::unchanged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FolderChangeRule::compare(c.status, c.marks, c.kind), c.answer);
    }
}

} // namespace
} // namespace tolmo
