/*
 * Ties message and placement rows to the message files in the tree, where a file is found by
 * account address, folder directory and UID. Placements are first resolved to such files; settling
 * then raises the files of one message to the best state among them and records that state on the
 * message row. Removal takes the file before the placement row and ends by pruning messages that
 * no placement names any more. The work runs on the connection and tree passed in, so it belongs
 * to the caller's write.
 */
#include "TolmoStore/Database/IDList.h"
#include "TolmoStore/Database/RecordRows.h"
#include "TolmoStore/MailStore.h"

#include <algorithm>

namespace tolmo {
std::optional<MailTree::Folder> MailStore::treeFolder(const FolderRecord& folder, Connection& db) {
    if (!folder.directory)
        return std::nullopt;
    auto account = RecordRows::fetchOne<AccountRecord>(db, folder.accountID);
    if (!account)
        return std::nullopt;
    return MailTree::Folder{account->address, *folder.directory};
}

std::vector<MailStore::PlacedFile> MailStore::placedFiles(std::int64_t messageID, Connection& db) {
    auto rows = db.fetchAll(
        "SELECT placement.*, folder.directory AS treeDirectory, account.address AS treeAccount\n"
        "FROM placement\n"
        "JOIN folder ON folder.id = placement.folderID\n"
        "JOIN account ON account.id = folder.accountID\n"
        "WHERE placement.messageID = ?\n"
        "ORDER BY placement.id",
        [](const Row& row) -> std::optional<PlacedFile> {
            // A folder without a directory has no place in the tree, so its placements drop out
            // here and settling never counts them.
            auto directory = row.get<std::optional<std::string>>("treeDirectory");
            if (!directory)
                return std::nullopt;
            auto placement = PlacementRecord::decode(row);
            MailTree::Placement file{{row.get<std::string>("treeAccount"), *directory}, placement.uid};
            return PlacedFile{placement, std::move(file)};
        },
        messageID);
    std::vector<PlacedFile> files;
    for (auto& row : rows)
        if (row)
            files.push_back(std::move(*row));
    return files;
}

void MailStore::setByteState(ByteState state, std::int64_t messageID, Connection& db) {
    db.execute("UPDATE message SET byteState = ? WHERE id = ?", std::string(rawValue(state)), messageID);
}

ByteState MailStore::settle(std::int64_t messageID, Connection& db, const MailTree& tree) {
    auto files = placedFiles(messageID, db);
    std::vector<ByteState> states;
    for (const auto& file : files)
        states.push_back(tree.state(file.file));
    // Relies on ByteState's order, with a better state comparing greater. For states none, headers
    // the best is headers, source becomes 1, and file 0 is linked from file 1. A message with no
    // files settles as none.
    const ByteState best = states.empty() ? ByteState::none : *std::max_element(states.begin(), states.end());
    if (best == ByteState::none) {
        setByteState(ByteState::none, messageID, db);
        return ByteState::none;
    }
    const auto source = std::size_t(std::find(states.begin(), states.end(), best) - states.begin());
    // Files already in the best state are left alone, which also keeps the source from being
    // linked to itself.
    for (std::size_t i = 0; i < files.size(); ++i)
        if (states[i] != best)
            tree.link(files[source].file, files[i].file);
    setByteState(best, messageID, db);
    return best;
}

void MailStore::pruneOrphans(const std::set<std::int64_t>& messageIDs, Connection& db) {
    if (messageIDs.empty())
        return;
    db.execute("DELETE FROM message WHERE id IN (SELECT value FROM json_each(?))\n"
               "AND NOT EXISTS (SELECT 1 FROM placement WHERE placement.messageID = message.id)",
               idListParameter({messageIDs.begin(), messageIDs.end()}));
}

void MailStore::remove(const std::vector<PlacementRecord>& placements, Connection& db, const MailTree& tree) {
    std::set<std::int64_t> messages;
    for (const auto& placement : placements) {
        if (auto folder = RecordRows::fetchOne<FolderRecord>(db, placement.folderID);
            folder && folder->directory) {
            if (auto account = RecordRows::fetchOne<AccountRecord>(db, folder->accountID)) {
                tree.removeFiles({{account->address, *folder->directory}, placement.uid});
            }
        }
        if (placement.id)
            RecordRows::deleteOne<PlacementRecord>(db, *placement.id);
        messages.insert(placement.messageID);
    }
    // Pruning has to follow the loop, because it spares a message while a placement row still
    // names it.
    pruneOrphans(messages, db);
}

int MailStore::removeOrphans(std::int64_t accountID, Connection& db) {
    db.execute("DELETE FROM message WHERE accountID = ?\n"
               "AND NOT EXISTS (SELECT 1 FROM placement WHERE placement.messageID = message.id)",
               accountID);
    // The count belongs to the statement just run, so no other write may come between.
    return int(db.changes());
}

} // namespace tolmo
