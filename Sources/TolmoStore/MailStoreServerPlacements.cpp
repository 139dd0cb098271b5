// A folder's rows reconciled with its directory and with what the server lists and says of each copy.
#include "TolmoStore/Database/RecordRows.h"
#include "TolmoStore/MailRebuild.h"
#include "TolmoStore/MailStore.h"

namespace tolmo::MailRebuild {
namespace {

std::vector<PlacementRecord> placementsOf(std::int64_t folderID, Connection& db) {
    return RecordRows::fetchAll<PlacementRecord>(db, "WHERE folderID = ?", {folderID});
}

// The record is saved with whatever else the caller changed on it: `apply` sets a new messageID
// first and relies on this update to store it.
void setFlags(PlacementRecord& row, MessageFlags flags, Connection& db) {
    row.isSeen = flags.isSeen;
    row.isFlagged = flags.isFlagged;
    row.isAnswered = flags.isAnswered;
    RecordRows::update(db, row);
}

} // namespace

// `listed` must be the server's complete list for the folder, because a file with neither a row
// nor a listed UID is deleted.
void sweep(std::int64_t folderID, const std::set<std::int64_t>& listed, Connection& db, const MailTree& tree,
           const HeaderReader& headers) {
    const auto folder = RecordRows::fetchOne<FolderRecord>(db, folderID);
    if (!folder)
        return;
    const auto place = MailStore::treeFolder(*folder, db);
    if (!place)
        return;
    // A listing is there exactly when the marker reads and decodes.
    auto listing = tree.listing(*place);
    // Without a readable marker the folder is made again from the row's path and UID validity,
    // then listed once more; if that fails too, nothing is touched.
    if (!listing) {
        tree.makeFolder(*place, {folder->path, folder->uidValidity});
        listing = tree.listing(*place);
        if (!listing)
            return;
    }

    const auto held = placementsOf(folderID, db);
    std::set<std::int64_t> heldUIDs;
    for (const auto& placement : held)
        heldUIDs.insert(placement.uid);
    std::vector<MailTree::File> kept;
    // With rows for UIDs 1 and 2, the server listing 2 and 3, and files 1 to 4 on disk, files 1
    // and 2 stay, 3 is adopted and 4 is removed. A row protects its file even when the server no
    // longer lists it.
    for (const auto& file : listing->files) {
        if (heldUIDs.contains(file.uid))
            continue;
        if (listed.contains(file.uid)) {
            kept.push_back(file);
            continue;
        }
        const MailTree::Placement at{*place, file.uid};
        MailTree::removeIfPresent(tree.fileURL(at, false));
        MailTree::removeIfPresent(tree.fileURL(at, true));
    }
    // Without a UID validity the listed files stay on disk but get no rows.
    if (!kept.empty() && folder->uidValidity) {
        auto numbers = fileNumbers(folder->accountID, db, tree);
        adopt(kept, *folder, *place, *folder->uidValidity, numbers, db, tree, headers);
    }

    // A set, so a message with several copies here is settled once. Adopted files are not in
    // `held`; `adopt` has settled them already.
    std::set<std::int64_t> unsettled;
    for (const auto& placement : held) {
        const auto recorded =
            db.fetchValue<std::string>("SELECT byteState FROM message WHERE id = ?", placement.messageID);
        const ByteState current = tree.state({*place, placement.uid});
        if (!recorded || *recorded != rawValue(current))
            unsettled.insert(placement.messageID);
    }
    for (const auto messageID : unsettled)
        MailStore::settle(messageID, db, tree);
}

// Brings each copy's flags, message and thread in line with what the server says of its UID.
// Copies the server said nothing about are left as they are.
void apply(const std::map<std::int64_t, ServerPlacement>& placements, std::int64_t folderID, Connection& db,
           const MailTree& tree) {
    if (!RecordRows::fetchOne<FolderRecord>(db, folderID))
        return;
    for (auto row : placementsOf(folderID, db)) {
        const auto server = placements.find(row.uid);
        if (server == placements.end())
            continue;
        // Read anew for each copy, so a message renamed for an earlier copy is seen under its new
        // identity.
        auto message = RecordRows::fetchOne<MessageRecord>(db, row.messageID);
        if (!message)
            continue;
        const ServerPlacement& named = server->second;
        // No identity from the server counts as agreement. The thread is then only filled in where
        // it is missing, never replaced.
        if (!named.identity || *named.identity == message->identity) {
            setFlags(row, named.flags, db);
            if (!message->threadID && named.threadID) {
                message->threadID = named.threadID;
                RecordRows::update(db, *message);
            }
            continue;
        }
        const std::int64_t oldID = *message->id;
        auto same = RecordRows::fetchAll<MessageRecord>(db, "WHERE accountID = ? AND identity = ?",
                                                        {message->accountID, *named.identity});
        if (!same.empty()) {
            // The copy must point to its new message before pruning, or the old one would still
            // seem to have a copy.
            row.messageID = *same.front().id;
            setFlags(row, named.flags, db);
            MailStore::pruneOrphans({oldID}, db);
            MailStore::settle(row.messageID, db, tree);
        } else if (message->identity.starts_with("gm:")) {
            // The server tells this copy apart from the message it was taken for: a message of its own.
            MessageRecord split = *message;
            split.identity = *named.identity;
            split.threadID = named.threadID;
            RecordRows::insert(db, split);
            row.messageID = *split.id;
            setFlags(row, named.flags, db);
            MailStore::settle(row.messageID, db, tree);
            // Left without a copy, the old message would linger unseen and catch later copies of its
            // identity.
            MailStore::pruneOrphans({oldID}, db);
            MailStore::settle(oldID, db, tree);
        } else {
            // Renaming in place takes the message's other copies along. If UIDs 4 and 5 share a
            // message and the server names both "b", UID 4 renames it and UID 5 then simply
            // matches. The thread is replaced too, even by none.
            message->identity = *named.identity;
            message->threadID = named.threadID;
            RecordRows::update(db, *message);
            setFlags(row, named.flags, db);
        }
    }
}

} // namespace tolmo::MailRebuild
