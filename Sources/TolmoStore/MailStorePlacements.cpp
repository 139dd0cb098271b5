#include "TolmoStore/Database/IDList.h"
#include "TolmoStore/Database/RecordRows.h"
#include "TolmoStore/MailStore.h"
#include "TolmoStore/MessageIdentity.h"
#include "TolmoStore/Schema/MailDatabase.h"
#include "TolmoStore/TreeTransaction.h"

#include <nlohmann/json.hpp>

namespace tolmo {

boost::asio::awaitable<std::optional<MessageEntry>> MailStore::entry(std::int64_t placementID) const {
    return database_->writer().read([placementID](Connection& db) {
        static const std::string sql = "SELECT " + MessageEntry::selectColumns() +
                                       " FROM placement JOIN message ON message.id = placement.messageID"
                                       " WHERE placement.id = ?";
        return db.fetchOne(sql, &MessageEntry::decode, placementID);
    });
}

boost::asio::awaitable<MailStore::FlagChanges> MailStore::storedFlags(std::int64_t folderID) const {
    return database_->writer().read([folderID](Connection& db) {
        FlagChanges flags;
        for (auto [uid, value] : db.fetchAll(
                 "SELECT uid, isSeen, isFlagged, isAnswered FROM placement WHERE folderID = ?",
                 [](const Row& row) {
                     return std::pair(row.get<std::int64_t>(0),
                                      MessageFlags{row.get<bool>(1), row.get<bool>(2), row.get<bool>(3)});
                 },
                 folderID))
            flags[uid] = value;
        return flags;
    });
}

std::vector<std::string> MailStore::identities(const std::vector<IncomingPlacement>& placements,
                                               const FolderRecord& folder,
                                               const std::set<std::int64_t>* listed, Connection& db) {
    std::vector<MessageIdentity::Copy> batch;
    std::vector<std::string> candidates;
    for (const auto& placement : placements) {
        batch.push_back({placement.identity, placement.uid});
        candidates.push_back(placement.identity);
        candidates.push_back(MessageIdentity::secondCopy(placement.identity, placement.uid));
    }
    std::map<std::int64_t, std::string> known;
    const auto note = [&known](const Row& row) {
        known.emplace(row.get<std::int64_t>(0), row.get<std::string>(1));
        return 0;
    };
    try {
        // One JSON list, like the id lists, so the statement's text stays the same for every batch.
        db.fetchAll("SELECT id, identity FROM message WHERE accountID = ? AND identity IN (SELECT value FROM "
                    "json_each(?))",
                    note, folder.accountID, nlohmann::json(candidates).dump());
    } catch (const nlohmann::json::type_error&) {
        // An identity that is no valid UTF-8 has no JSON form; such a batch is looked up name by name.
        for (const auto& name : candidates)
            db.fetchAll("SELECT id, identity FROM message WHERE accountID = ? AND identity = ?", note,
                        folder.accountID, name);
    }
    std::set<std::string> knownIdentities;
    std::vector<std::int64_t> knownIDs;
    for (const auto& [id, identity] : known) {
        knownIdentities.insert(identity);
        knownIDs.push_back(id);
    }
    std::map<std::string, std::set<std::int64_t>> placedAt;
    for (auto [messageID, uid] : db.fetchAll(
             "SELECT messageID, uid FROM placement WHERE folderID = ? AND messageID IN (SELECT value FROM "
             "json_each(?))",
             [](const Row& row) { return std::pair(row.get<std::int64_t>(0), row.get<std::int64_t>(1)); },
             *folder.id, idListParameter(knownIDs)))
        placedAt[known[messageID]].insert(uid);
    return MessageIdentity::resolve(batch, knownIdentities, placedAt, listed);
}

namespace {

// A copy the batch added, to be given its file once its row is written.
struct AddedCopy {
    std::size_t position; // in the batch
    std::int64_t messageID;
    bool isOnlyCopy; // of a message the batch made: no other copy's file to look for
    bool takesBlock; // an only copy without a file, which its header block is linked to
};

// The rows of the batch's new copies, and of their messages where none is stored; copies stored already are
// left as they are. A new message is stored with the state of its copy's file: the header block to come, or
// the file a write cut before its commit left at the copy's names. Looks at names in the tree only, so the
// batch's files may be staged meanwhile.
std::vector<AddedCopy> addRows(const std::vector<IncomingPlacement>& placements,
                               const std::vector<std::string>& names, const FolderRecord& folder,
                               const std::optional<MailTree::Folder>& place, const MailTree& tree,
                               Connection& db) {
    std::vector<std::int64_t> uids;
    for (const auto& placement : placements)
        uids.push_back(placement.uid);
    std::set<std::int64_t> stored;
    for (const auto uid : db.fetchAll(
             "SELECT uid FROM placement WHERE folderID = ? AND uid IN (SELECT value FROM json_each(?))",
             [](const Row& row) { return row.get<std::int64_t>(0); }, *folder.id, idListParameter(uids)))
        stored.insert(uid);
    std::vector<AddedCopy> added;
    std::map<std::int64_t, std::size_t> madeHere; // message id: its entry in `added`
    for (std::size_t i = 0; i < placements.size() && i < names.size(); ++i) {
        const IncomingPlacement& p = placements[i];
        if (!stored.insert(p.uid).second)
            continue;
        auto messageID = db.fetchValue<std::int64_t>(
            "SELECT id FROM message WHERE accountID = ? AND identity = ?", folder.accountID, names[i]);
        bool isNew = false;
        bool takesBlock = false;
        if (!messageID) {
            MessageRecord message(folder.accountID, names[i], p.threadID, p.headers, p.sentAt, p.size,
                                  p.hasAttachments);
            if (place) {
                const MailTree::Placement at{*place, p.uid};
                // A header block at the copy's name is replaced by the arriving one; a whole file is kept.
                takesBlock = p.headerBlock && !tree.holdsWholeFile(at);
                message.byteState = takesBlock ? ByteState::headers : tree.state(at);
            }
            RecordRows::insert(db, message);
            messageID = message.id;
            isNew = true;
        } else if (const auto made = madeHere.find(*messageID); made != madeHere.end()) {
            added[made->second].isOnlyCopy = false;
        }
        // The latest arrival of any copy: a copy the window holds keeps the message in it.
        if (p.arrivedAt)
            db.execute("UPDATE message SET arrivedAt = ?\n"
                       "WHERE id = ? AND (arrivedAt IS NULL OR arrivedAt < ?)",
                       *p.arrivedAt, *messageID, *p.arrivedAt);
        PlacementRecord placement(*messageID, *folder.id, p.uid, p.flags);
        RecordRows::insert(db, placement);
        if (isNew)
            madeHere.emplace(*messageID, added.size());
        added.push_back({i, *messageID, isNew, takesBlock});
    }
    return added;
}

} // namespace

boost::asio::awaitable<void> MailStore::insert(std::vector<IncomingPlacement> placements,
                                               std::int64_t folderID, ListedUIDs listed) const {
    return writeWithTree(
        *database_, tree_,
        [placements = std::move(placements), folderID, listed = std::move(listed)](Connection& db,
                                                                                   const MailTree& tree) {
            auto folder = RecordRows::fetchOne<FolderRecord>(db, folderID);
            if (!folder)
                return;
            const auto account = RecordRows::fetchOne<AccountRecord>(db, folder->accountID);
            if (!account)
                return;
            // Every header block of the batch staged and flushed together while the rows are written: one
            // wait for the disk per batch, not one per message, and beside the row work rather than before
            // it. A block is linked to its copy's name only after both, so a name never shows a block not yet
            // whole; one a copy turns out not to need is staged for nothing.
            std::vector<MailTree::Content> blocks;
            std::vector<std::size_t> blockOf(placements.size(), 0);
            for (std::size_t i = 0; i < placements.size(); ++i)
                if (placements[i].headerBlock) {
                    blockOf[i] = blocks.size();
                    blocks.push_back({*placements[i].headerBlock, placements[i].size});
                }
            auto staging = tree.stageAside(std::move(blocks), account->address);
            std::optional<MailTree::Folder> place;
            if (folder->directory)
                place = MailTree::Folder{account->address, *folder->directory};
            const auto names = identities(placements, *folder, listed.get(), db);
            const auto added = addRows(placements, names, *folder, place, tree, db);
            const MailTree::Staged staged = staging.get();
            for (const AddedCopy& copy : added) {
                const IncomingPlacement& p = placements[copy.position];
                if (copy.isOnlyCopy) {
                    if (copy.takesBlock)
                        tree.place(staged[blockOf[copy.position]], true, {{*place, p.uid}},
                                   MailTree::Replacing::nothing);
                } else if (settle(copy.messageID, db, tree) == ByteState::none && p.headerBlock) {
                    std::vector<MailTree::Placement> places;
                    for (const auto& file : placedFiles(copy.messageID, db))
                        places.push_back(file.file);
                    // Settled to none: no copy has a file to replace.
                    tree.place(staged[blockOf[copy.position]], true, places, MailTree::Replacing::nothing);
                    setByteState(ByteState::headers, copy.messageID, db);
                }
            }
        });
}

void MailStore::writeFlags(const FlagChanges& flags, std::int64_t folderID, Connection& db) {
    for (const auto& [uid, value] : flags)
        db.execute("UPDATE placement SET isSeen = ?, isFlagged = ?, isAnswered = ?\n"
                   "WHERE folderID = ? AND uid = ?",
                   value.isSeen, value.isFlagged, value.isAnswered, folderID, uid);
}

boost::asio::awaitable<void> MailStore::changeFlags(FlagChanges flags, std::int64_t folderID) const {
    return database_->writer().write([flags = std::move(flags), folderID](Connection& db) {
        std::vector<std::int64_t> uids;
        for (const auto& [uid, value] : flags)
            uids.push_back(uid);
        std::map<std::int64_t, bool> wasSeen;
        for (auto [uid, seen] : db.fetchAll(
                 "SELECT uid, isSeen FROM placement WHERE folderID = ? AND uid IN (SELECT value FROM "
                 "json_each(?))",
                 [](const Row& row) { return std::pair(row.get<std::int64_t>(0), row.get<bool>(1)); },
                 folderID, idListParameter(uids)))
            wasSeen[uid] = seen;
        std::int64_t becomingRead = 0;
        std::int64_t becomingUnread = 0;
        for (const auto& [uid, value] : flags) {
            auto stored = wasSeen.find(uid);
            if (stored == wasSeen.end())
                continue;
            becomingRead += !stored->second && value.isSeen;
            becomingUnread += stored->second && !value.isSeen;
        }
        writeFlags(flags, folderID, db);
        db.execute("UPDATE folder SET serverUnread = MAX(0, serverUnread - ? + ?)\n"
                   "WHERE id = ? AND serverUnread IS NOT NULL",
                   becomingRead, becomingUnread, folderID);
    });
}

boost::asio::awaitable<void> MailStore::updateFlags(FlagChanges flags, std::int64_t folderID) const {
    return database_->writer().write([flags = std::move(flags), folderID](Connection& db) mutable {
        for (auto uid : db.fetchAll(
                 "SELECT uid FROM placement WHERE folderID = ? AND isLeaving = 1",
                 [](const Row& row) { return row.get<std::int64_t>(0); }, folderID))
            flags.erase(uid);
        writeFlags(flags, folderID, db);
    });
}

boost::asio::awaitable<void> MailStore::removePlacements(std::vector<std::int64_t> uids,
                                                         std::int64_t folderID) const {
    return removeListed(std::move(uids), folderID, false);
}

boost::asio::awaitable<void> MailStore::removeListed(std::vector<std::int64_t> uids, std::int64_t folderID,
                                                     bool includingLeaving) const {
    if (uids.empty())
        co_return;
    // A named job: g++ 12 mishandles lambda temporaries inside a co_await expression.
    auto work = [uids = std::move(uids), folderID, includingLeaving](Connection& db, const MailTree& tree) {
        const char* condition =
            includingLeaving
                ? "WHERE folderID = ? AND uid IN (SELECT value FROM json_each(?))"
                : "WHERE folderID = ? AND uid IN (SELECT value FROM json_each(?)) AND isLeaving = 0";
        auto placements =
            RecordRows::fetchAll<PlacementRecord>(db, condition, {folderID, idListParameter(uids)});
        remove(placements, db, tree);
    };
    co_await writeWithTree(*database_, tree_, std::move(work));
}

boost::asio::awaitable<int> MailStore::removeOrphans(std::int64_t accountID) const {
    return database_->writer().write([accountID](Connection& db) { return removeOrphans(accountID, db); });
}

} // namespace tolmo
