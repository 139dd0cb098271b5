#pragma once

#include "TolmoIMAP/Server/MailServer.h"
#include "TolmoMail/Engine/CacheDepth.h"
#include "TolmoMail/Engine/MailPruner.h"
#include "TolmoStore/MailStore.h"

#include <boost/asio/awaitable.hpp>
#include <chrono>
#include <cstdint>
#include <optional>
#include <set>
#include <variant>
#include <vector>

namespace tolmo {

// How the flags of the copies already held are refreshed.
struct FolderSyncPlan {
    struct ChangedSince {
        std::int64_t modSeq;
        friend bool operator==(const ChangedSince&, const ChangedSince&) = default;
    };
    struct Range {
        std::int64_t first;
        std::int64_t last;
        friend bool operator==(const Range&, const Range&) = default;
    };
    struct Fresh {
        friend bool operator==(const Fresh&, const Fresh&) = default;
    };
    std::variant<ChangedSince, Range, Fresh> value;

    // Fresh for a folder never opened, renumbered, replaced under its name or empty; changes since the stored
    // HIGHESTMODSEQ when both sides know one; else the range of held UIDs.
    static FolderSyncPlan choose(const FolderRecord& folder, const imap::FolderStatus& examined,
                                 const MailStore::FlagChanges& held);

    friend bool operator==(const FolderSyncPlan&, const FolderSyncPlan&) = default;
};

// One folder brought up to date in one run over a lent session: examine, choose the plan, record the
// UIDVALIDITY, search the window, store new headers newest first, complete copies held without header
// fields, refresh flags, prune what vanished, record the counters and the sync time. Errors end the run where
// they happen; what was stored stays.
class FolderSync {
public:
    using Date = std::chrono::system_clock::time_point;

    static constexpr std::size_t identityPiece = 500;
    static constexpr std::size_t headerPiece = 100;
    // Fetched headers that wait for the store at most, stored by its next write together.
    static constexpr std::size_t mostWaiting = 400;
    // Header fetches of new mail on the wire at once, so the server never waits for the next command.
    static constexpr std::size_t headersInFlight = 3;

    FolderSync(imap::MailServerSession& session, MailStore store, MailPruner pruner, CacheDepth depth,
               Date now)
        : session_(&session), store_(std::move(store)), pruner_(std::move(pruner)), depth_(std::move(depth)),
          now_(now) {}

    // The UIDs the window search listed. `status`, when the pass read one, gives the recorded counters.
    boost::asio::awaitable<std::set<std::int64_t>> run(FolderRecord folder,
                                                       std::optional<imap::FolderStatus> status);

    // Whether the server's folder of this name is another than the one whose copies the store holds: its
    // UIDVALIDITY or MAILBOXID differs, or its UIDNEXT or HIGHESTMODSEQ is lower than stored, which never
    // happens to one folder (folders that trade names may keep one UIDVALIDITY). False for a folder never
    // opened.
    static bool isAnotherFolder(const FolderRecord& folder, const imap::FolderStatus& examined);

    // What a fetched message is stored as.
    static IncomingPlacement incoming(const imap::FetchedMessage& message, const std::string& folderPath,
                                      std::int64_t uidValidity);

private:
    boost::asio::awaitable<void> readIdentities(std::vector<std::int64_t> held, const FolderRecord& folder,
                                                std::int64_t uidValidity);
    boost::asio::awaitable<void> fetchNew(std::vector<std::int64_t> fresh, const FolderRecord& folder,
                                          std::int64_t uidValidity, const MailStore::ListedUIDs& listed);
    // Copies held without their header fields (a header that never came, whatever the cause) get them now,
    // those in the window, newest first in header pieces.
    boost::asio::awaitable<void> completeBlank(const FolderRecord& folder, std::int64_t uidValidity,
                                               const MailStore::ListedUIDs& listed);
    // Copies in the window stored before arrival dates were kept get theirs, newest first in identity pieces:
    // until then the backfill and the pruner judge them by their Date header, which for imported mail may
    // lie years before its arrival.
    boost::asio::awaitable<void> dateArrivals(const FolderRecord& folder,
                                              const std::set<std::int64_t>& listed);
    // One header fetch, as the copies to store.
    boost::asio::awaitable<std::vector<IncomingPlacement>>
    headersOf(std::vector<std::int64_t> uids, const FolderRecord& folder, std::int64_t uidValidity);
    boost::asio::awaitable<void> updateFlags(FolderSyncPlan plan, const MailStore::FlagChanges& stored,
                                             std::int64_t folderID);
    // Those of the UIDs the examined folder holds, asked in identity pieces.
    boost::asio::awaitable<std::set<std::int64_t>> stillHeld(std::vector<std::int64_t> uids);

    imap::MailServerSession* session_;
    MailStore store_;
    MailPruner pruner_;
    CacheDepth depth_;
    Date now_;
};

} // namespace tolmo
