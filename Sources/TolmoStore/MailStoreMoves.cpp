/*
 * Follows messages as they move between folders, ahead of the next sync. A placement is first
 * marked as leaving, which hides it from a second attempt, and the mark is later cleared or the
 * placement removed. Completing a move carries the local copy to its new UID where that is known,
 * removes the source, and shifts both folders' counters by deltas. The file and the row for the
 * destination must exist before the source goes, or the message could be pruned in between.
 */
#include "TolmoStore/Database/IDList.h"
#include "TolmoStore/Database/RecordRows.h"
#include "TolmoStore/MailStore.h"
#include "TolmoStore/Schema/MailDatabase.h"
#include "TolmoStore/TreeTransaction.h"

namespace tolmo {
namespace {

// Counters follow moves and arrivals by deltas until the next sync; MAX keeps them at 0 or above and leaves
// NULL as NULL.
void adjustCounters(std::int64_t countDelta, std::int64_t unreadDelta, std::int64_t folderID,
                    Connection& db) {
    db.execute("UPDATE folder SET serverCount = MAX(0, serverCount + ?),\n"
               "    serverUnread = MAX(0, serverUnread + ?)\n"
               "WHERE id = ?",
               countDelta, unreadDelta, folderID);
}

std::optional<PlacementRecord> placementAt(std::int64_t folderID, std::int64_t uid, Connection& db) {
    auto found = RecordRows::fetchAll<PlacementRecord>(db, "WHERE folderID = ? AND uid = ?", {folderID, uid});
    if (found.empty())
        return std::nullopt;
    return found.front();
}

} // namespace

boost::asio::awaitable<std::optional<MessageEntry>> MailStore::markLeaving(std::int64_t uid,
                                                                           std::int64_t folderID) const {
    return database_->writer().write([uid, folderID](Connection& db) {
        static const std::string sql =
            "SELECT " + MessageEntry::selectColumns() +
            " FROM placement JOIN message ON message.id = placement.messageID"
            " WHERE placement.folderID = ? AND placement.uid = ? AND placement.isLeaving = 0";
        // The entry is read before the mark is set, and a placement already leaving does not
        // match. A second call for the same message therefore returns nothing and changes nothing.
        auto entry = db.fetchOne(sql, &MessageEntry::decode, folderID, uid);
        if (entry)
            db.execute("UPDATE placement SET isLeaving = 1 WHERE folderID = ? AND uid = ?", folderID, uid);
        return entry;
    });
}

boost::asio::awaitable<void> MailStore::clearLeaving(std::int64_t uid, std::int64_t folderID) const {
    return database_->writer().write([uid, folderID](Connection& db) {
        db.execute("UPDATE placement SET isLeaving = 0 WHERE folderID = ? AND uid = ?", folderID, uid);
    });
}

boost::asio::awaitable<void> MailStore::removeLeaving(std::vector<std::int64_t> uids,
                                                      std::int64_t folderID) const {
    return removeListed(std::move(uids), folderID, true);
}

// Adds the destination copy and leaves the source for the caller to remove. It returns false, with
// nothing changed, if there is no source row or new UID, if either folder has no place in the
// tree, or if the destination UID is already taken.
bool MailStore::carry(const std::optional<PlacementRecord>& placement, std::int64_t to,
                      std::optional<std::int64_t> uid, Connection& db, const MailTree& tree) {
    if (!placement || !uid)
        return false;
    auto destination = RecordRows::fetchOne<FolderRecord>(db, to);
    auto destinationPlace = destination ? treeFolder(*destination, db) : std::nullopt;
    if (!destinationPlace)
        return false;
    auto source = RecordRows::fetchOne<FolderRecord>(db, placement->folderID);
    auto sourcePlace = source ? treeFolder(*source, db) : std::nullopt;
    if (!sourcePlace)
        return false;
    if (placementAt(to, *uid, db))
        return false;
    const MailTree::Placement from{*sourcePlace, placement->uid};
    // A message may have no file yet; the row is carried all the same, so the message stays listed
    // in the destination.
    if (tree.state(from) != ByteState::none)
        tree.link(from, {*destinationPlace, *uid});
    PlacementRecord carried(placement->messageID, to, *uid, placement->flags());
    RecordRows::insert(db, carried);
    return true;
}

void MailStore::removeOtherPlacements(std::int64_t messageID, std::int64_t besidesFolderID, Connection& db,
                                      const MailTree& tree) {
    auto others = RecordRows::fetchAll<PlacementRecord>(
        db, "WHERE messageID = ? AND folderID != ? AND isLeaving = 0", {messageID, besidesFolderID});
    std::map<std::int64_t, std::pair<std::int64_t, std::int64_t>> byFolder; // copies, unread copies
    for (const auto& other : others) {
        // A new folder's pair starts at zero. Two copies in one folder, one of them unread, add up
        // to 2 and 1, and the counters then drop by 2 and 1 in a single update.
        auto& [count, unread] = byFolder[other.folderID];
        ++count;
        unread += !other.isSeen;
    }
    for (const auto& [folderID, counts] : byFolder)
        adjustCounters(-counts.first, -counts.second, folderID, db);
    remove(others, db, tree);
}

boost::asio::awaitable<bool> MailStore::completeMove(std::int64_t uid, bool isSeen, std::int64_t from,
                                                     std::int64_t to,
                                                     std::optional<std::int64_t> destinationUID,
                                                     bool takesEveryFolder) const {
    return writeWithTree(*database_, tree_, [=](Connection& db, const MailTree& tree) {
        // The source is a copy of the row, so its flags and message ID stay usable after the row
        // is deleted below.
        const auto source = placementAt(from, uid, db);
        const bool carried = carry(source, to, destinationUID, db, tree);
        if (source)
            remove({*source}, db, tree);
        // The stored flag outranks the caller's, which counts only when no row is held. The
        // counters shift even if nothing was carried, because they follow the server's folders and
        // not the local copies.
        const bool unread = source ? !source->isSeen : !isSeen;
        adjustCounters(-1, unread ? -1 : 0, from, db);
        adjustCounters(1, unread ? 1 : 0, to, db);
        // The destination folder is excluded, so the copy just carried there survives. Without a
        // source row the message is unknown and its other placements are left alone.
        if (takesEveryFolder && source)
            removeOtherPlacements(source->messageID, to, db, tree);
        return carried;
    });
}

boost::asio::awaitable<void> MailStore::recordArrival(std::int64_t folderID, bool isSeen) const {
    return database_->writer().write(
        [folderID, isSeen](Connection& db) { adjustCounters(1, isSeen ? 0 : 1, folderID, db); });
}

} // namespace tolmo
