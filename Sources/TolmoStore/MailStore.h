#pragma once

#include "TolmoPlatform/AsyncStream.h"
#include "TolmoShared/Error.h"
#include "TolmoShared/MailValues.h"
#include "TolmoStore/AccountRecord.h"
#include "TolmoStore/ByteState.h"
#include "TolmoStore/FolderRecord.h"
#include "TolmoStore/FolderSummary.h"
#include "TolmoStore/IncomingPlacement.h"
#include "TolmoStore/MailRebuild.h"
#include "TolmoStore/MailTree.h"
#include "TolmoStore/MessageEntry.h"
#include "TolmoStore/PlacementRecord.h"
#include "TolmoStore/ServerPlacement.h"

#include <boost/asio/awaitable.hpp>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace tolmo {

class Connection;
class MailDatabase;

// The one door to the mail data: the database and the tree of message files. Every operation but the
// observations and the two sweeps is one read or one write transaction. A write makes its new names in the
// tree and flushes them (files and directories, one wait per batch) before its commit, and removes the names
// it replaced after it: a crash on either side leaves every committed row with its file, and at most
// unreferenced files for the sweeps. Tree steps done before a rollback stay done. Copies are interchangeable
// and may be used from any thread at once; the single writer connection serialises every change.
class MailStore {
public:
    // Why an account could not be updated. Callers choose their own words for it.
    class AccountUpdateError : public Error {
    public:
        enum class Case { notStored, addressTaken };
        explicit AccountUpdateError(Case which);
        Case which() const { return which_; }
        std::string typeName() const override { return "MailStore.AccountUpdateError"; }
        friend bool operator==(const AccountUpdateError& a, const AccountUpdateError& b) {
            return a.which_ == b.which_;
        }

    private:
        Case which_;
    };

    // One stored copy of a message with its place in the tree.
    struct PlacedFile {
        PlacementRecord placement;
        MailTree::Placement file;
        friend bool operator==(const PlacedFile&, const PlacedFile&) = default;
    };

    using FlagChanges = std::map<std::int64_t, MessageFlags>; // by UID

    MailStore(const MailDatabase& database, MailTree tree) : database_(&database), tree_(std::move(tree)) {}
    const MailDatabase& database() const { return *database_; }
    const MailTree& tree() const { return tree_; }

    // Accounts.
    boost::asio::awaitable<std::vector<AccountRecord>> accounts() const;
    boost::asio::awaitable<std::optional<AccountRecord>> account(std::int64_t id) const;
    // Stores the account unless one with exactly that address exists; gives the stored account either way.
    boost::asio::awaitable<AccountRecord> addAccount(AccountRecord account) const;
    boost::asio::awaitable<void> updateAccount(AccountRecord account) const;
    // With everything below it, and its directory in the tree.
    boost::asio::awaitable<void> removeAccount(std::int64_t id) const;
    // The account's own address, then its identities' addresses; blanks and case-insensitive repeats left
    // out.
    boost::asio::awaitable<std::vector<std::string>> addresses(std::int64_t accountID) const;

    // Folders.
    boost::asio::awaitable<std::vector<FolderRecord>> folders(std::int64_t accountID) const;
    boost::asio::awaitable<std::optional<FolderRecord>> folder(std::int64_t id) const;
    // Merges the server's list into the account's folders; gives the stored records in the given order.
    boost::asio::awaitable<std::vector<FolderRecord>> storeFolders(std::vector<FolderRecord> folders,
                                                                   std::int64_t accountID) const;
    // Gives the removed paths, deepest first.
    boost::asio::awaitable<std::vector<std::string>> removeFolders(std::set<std::string> listed,
                                                                   std::int64_t accountID) const;
    boost::asio::awaitable<void> renameFolder(std::int64_t id, std::string path, std::string name) const;
    // Records the UIDVALIDITY, and the MAILBOXID when one is given. When a different UIDVALIDITY was stored,
    // or `anotherFolder` says the server's folder of this name is not the one held, the folder's local copies
    // and its UIDNEXT and HIGHESTMODSEQ go, and the answer is true: their UIDs name other messages now.
    boost::asio::awaitable<bool> open(std::int64_t folderID, std::int64_t uidValidity,
                                      std::optional<std::string> mailboxID = std::nullopt,
                                      bool anotherFolder = false) const;
    boost::asio::awaitable<void> markSynced(std::int64_t folderID, double at) const;
    boost::asio::awaitable<void> recordMarks(std::int64_t folderID, int serverCount,
                                             std::optional<int> serverUnread,
                                             std::optional<std::int64_t> uidNext,
                                             std::optional<std::int64_t> highestModSeq) const;

    // Observations: the first value at once, the whole result again after each committed change of what the
    // query read; a database error ends the stream. Leaving copies are left out of counts and lists. A
    // `limit` of 0 gives empty lists, a negative one every row.
    AsyncStream<std::vector<AccountRecord>> observeAccounts() const;
    AsyncStream<std::vector<FolderSummary>> observeFolders(std::int64_t accountID) const;
    AsyncStream<std::vector<MessageEntry>> observeMessages(std::int64_t folderID, int limit) const;
    // Across every account, newest first.
    AsyncStream<std::vector<MessageEntry>> observeMessages(FolderRole role, int limit) const;

    // Placements and flags.
    boost::asio::awaitable<std::optional<MessageEntry>> entry(std::int64_t placementID) const;
    boost::asio::awaitable<FlagChanges> storedFlags(std::int64_t folderID) const;
    // The UIDs the server lists in a folder, shared by the writes of one pass rather than copied into each;
    // null when not known.
    using ListedUIDs = std::shared_ptr<const std::set<std::int64_t>>;
    boost::asio::awaitable<void> insert(std::vector<IncomingPlacement> placements, std::int64_t folderID,
                                        ListedUIDs listed) const;
    // The UIDs of the folder's copies whose message holds no header field at all, ascending: a header that
    // never arrived, to be asked for again.
    boost::asio::awaitable<std::vector<std::int64_t>> blankCopies(std::int64_t folderID) const;
    // Gives the messages of those copies the fields of their headers fetched again, and their header block as
    // the file where none holds the message yet. A message that has its fields by now is left as it is; one
    // whose header names a message held already becomes a copy of that one.
    boost::asio::awaitable<void> completeHeaders(std::vector<IncomingPlacement> placements,
                                                 std::int64_t folderID, ListedUIDs listed) const;
    // The UIDs of the folder's copies, not leaving, whose message has no arrival date, ascending: stored
    // before arrivals were kept, so the window judges them by their Date header until they get one.
    boost::asio::awaitable<std::vector<std::int64_t>> undatedCopies(std::int64_t folderID) const;
    // Arrival dates by UID of the folder's copies, in seconds since 1970; a message keeps a later one.
    boost::asio::awaitable<void> recordArrivals(std::map<std::int64_t, double> arrivals,
                                                std::int64_t folderID) const;
    // The user's change: the folder's unread counter follows.
    boost::asio::awaitable<void> changeFlags(FlagChanges flags, std::int64_t folderID) const;
    // The server's flags: leaving copies keep theirs, counters are the sync's business.
    boost::asio::awaitable<void> updateFlags(FlagChanges flags, std::int64_t folderID) const;
    // Copies that are not leaving, with their files; messages left without copies go too.
    boost::asio::awaitable<void> removePlacements(std::vector<std::int64_t> uids,
                                                  std::int64_t folderID) const;
    boost::asio::awaitable<int> removeOrphans(std::int64_t accountID) const;

    // Leaving marks and moves.
    // The entry as it was before the mark; none when there is no such copy or it is already leaving.
    boost::asio::awaitable<std::optional<MessageEntry>> markLeaving(std::int64_t uid,
                                                                    std::int64_t folderID) const;
    boost::asio::awaitable<void> clearLeaving(std::int64_t uid, std::int64_t folderID) const;
    // Leaving or not, with their files.
    boost::asio::awaitable<void> removeLeaving(std::vector<std::int64_t> uids, std::int64_t folderID) const;
    // After the server moved the copy: true when it was carried to the destination.
    boost::asio::awaitable<bool> completeMove(std::int64_t uid, bool isSeen, std::int64_t from,
                                              std::int64_t to, std::optional<std::int64_t> destinationUID,
                                              bool takesEveryFolder) const;
    // Counts a message appended to a folder before the folder's next sync stores it.
    boost::asio::awaitable<void> recordArrival(std::int64_t folderID, bool isSeen) const;

    // Message bytes.
    // The whole message from the first copy that holds it; none unless the message is held whole.
    boost::asio::awaitable<std::optional<std::vector<std::uint8_t>>> rawMessage(std::int64_t messageID) const;
    boost::asio::awaitable<void> storeMessage(std::vector<std::uint8_t> bytes, std::string preview,
                                              bool hasAttachments, std::int64_t messageID) const;
    // Several at once, as the backfill fetches them: one wait for the disk for the whole batch.
    struct WholeMessage {
        std::vector<std::uint8_t> bytes;
        std::string preview;
        bool hasAttachments = false;
        std::int64_t messageID = 0;
    };
    boost::asio::awaitable<void> storeMessages(std::vector<WholeMessage> messages) const;
    // A whole message streamed into a file of this store's tree, named as each copy's file: the file must
    // outlive the wait, and holds the message either way after it.
    boost::asio::awaitable<void> storeMessage(const IncomingMessageFile& file, std::string preview,
                                              bool hasAttachments, std::int64_t messageID) const;
    // A message's place in the cache window is its arrival on the server, the date a server's search for the
    // window judges, or where that is not known its sending date: what the header sync brings in for the
    // window, the backfill fills and the pruner keeps, whatever the message's Date header says.
    //
    // Oldest sent first; arrived strictly before `sentBefore`.
    boost::asio::awaitable<std::vector<std::int64_t>> messagesHeldWhole(std::int64_t accountID,
                                                                        double sentBefore) const;
    boost::asio::awaitable<void> replaceWithHeaderBlock(std::vector<std::uint8_t> block,
                                                        std::int64_t messageID) const;
    // One entry per message not held whole that has a copy with a file place and not leaving, arrived at or
    // after `sentSince`; newest sent first.
    boost::asio::awaitable<std::vector<MessageEntry>>
    messagesLackingBytes(std::int64_t accountID, std::optional<double> sentSince, int limit) const;

    // Sweep and repair: each but sweepAtStart and settleAttachments one write transaction on the writer, so
    // its tree work never meets a change in progress.
    using AttachmentTest = std::function<bool(std::span<const std::uint8_t>)>; // over a whole message
    // Puts back or finishes folder moves a crash cut short, deletes what cut-short writes staged, then every
    // header block beside its whole message: in short steps, each folder's names read beside the writer.
    boost::asio::awaitable<void> sweepAtStart(std::int64_t accountID) const;
    // `listed`: the UIDs the server lists in the folder.
    boost::asio::awaitable<void> sweep(std::int64_t folderID, std::set<std::int64_t> listed,
                                       MailRebuild::HeaderReader reading) const;
    boost::asio::awaitable<void> rebuildFolder(std::int64_t folderID,
                                               MailRebuild::HeaderReader reading) const;
    boost::asio::awaitable<void> rebuildAccount(std::int64_t accountID,
                                                MailRebuild::HeaderReader reading) const;
    boost::asio::awaitable<void> applyServerPlacements(std::map<std::int64_t, ServerPlacement> placements,
                                                       std::int64_t folderID) const;
    // Fills the attachment flag of the account's whole messages that lack one, each read and written on its
    // own, so work done before a failure or a cancellation stays; gives the number of messages tested.
    boost::asio::awaitable<int> settleAttachments(std::int64_t accountID, AttachmentTest test) const;

    // Inside a running write transaction: the bookkeeping that keeps rows, files and byte states in line.
    static std::optional<MailTree::Folder> treeFolder(const FolderRecord& folder, Connection& db);
    // Every copy whose folder has a directory, by placement id.
    static std::vector<PlacedFile> placedFiles(std::int64_t messageID, Connection& db);
    static void setByteState(ByteState state, std::int64_t messageID, Connection& db);
    // Stores the best state among the copies' files and links the best file over every copy that lacks it.
    static ByteState settle(std::int64_t messageID, Connection& db, const MailTree& tree);
    // Deletes those of the messages that have no placement left.
    static void pruneOrphans(const std::set<std::int64_t>& messageIDs, Connection& db);
    // Deletes the placements with both their files, then the messages left without a copy.
    static void remove(const std::vector<PlacementRecord>& placements, Connection& db, const MailTree& tree);
    static int removeOrphans(std::int64_t accountID, Connection& db);

    // Inside insert's and completeMove's transactions.
    static std::vector<std::string> identities(const std::vector<IncomingPlacement>& placements,
                                               const FolderRecord& folder,
                                               const std::set<std::int64_t>* listed, Connection& db);
    static void writeFlags(const FlagChanges& flags, std::int64_t folderID, Connection& db);
    static bool carry(const std::optional<PlacementRecord>& placement, std::int64_t to,
                      std::optional<std::int64_t> uid, Connection& db, const MailTree& tree);
    static void removeOtherPlacements(std::int64_t messageID, std::int64_t besidesFolderID, Connection& db,
                                      const MailTree& tree);

private:
    // The listed copies of one folder with their files, the leaving ones too or not.
    boost::asio::awaitable<void> removeListed(std::vector<std::int64_t> uids, std::int64_t folderID,
                                              bool includingLeaving) const;
    // Brings the account's folder directories in line with the rows after a folder move cut short on either
    // side of its commit, or failed and not undone: a directory moved without its rows goes back, or gives
    // its files to the directory a later write made again in its old place; a marker the rows outran is
    // rewritten.
    static void restoreFolderDirectories(const AccountRecord& account, Connection& db, const MailTree& tree);
    // The directories below the account's that hold nothing but a marker and that no row names, children
    // before their parents: left by new folders whose rows never committed. Deleted by `removeVacant`, which
    // looks again, as a write may have taken one since.
    static std::vector<std::string> vacantDirectories(const AccountRecord& account, Connection& db,
                                                      const MailTree& tree);
    static void removeVacant(const std::vector<std::string>& directories, const AccountRecord& account,
                             Connection& db, const MailTree& tree);
    // The account directory put back and marked after an account move cut short on either side of its
    // commit.
    static void restoreAccountDirectory(const AccountRecord& account, Connection& db, const MailTree& tree);
    static std::vector<std::string> otherAddresses(const AccountRecord& account, Connection& db);

    const MailDatabase* database_;
    MailTree tree_;
};

} // namespace tolmo
