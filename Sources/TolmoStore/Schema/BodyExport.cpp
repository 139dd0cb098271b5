/*
 * Reads the stored bodies out of the old message tables and writes them through the mail tree. It
 * first collects the folders that have a directory, then gathers the rows of one account that
 * share an identity into a group, and then writes one body for each group into the folders of its
 * copies. Failures of single bodies are counted and the loop goes on; the final flush is outside
 * that protection, so its error reaches the schema update.
 */
#include "TolmoStore/Schema/BodyExport.h"

#include "TolmoStore/Database/Connection.h"

#include <exception>
#include <set>
#include <unordered_map>
#include <vector>

namespace tolmo {

void BodyExport::run(Connection& connection, const std::map<std::int64_t, std::string>& directories) {
    // Every directory the export changed is flushed once at its end, before the update that drops the bodies
    // from the database commits.
    TreeChanges changes(tree_.calls());
    const MailTree tree = tree_.within(changes);
    std::unordered_map<std::int64_t, MailTree::Folder> folders;
    connection.fetchAll(
        "SELECT folder.id, folder.path, folder.uidValidity, account.address FROM folder\n"
        "JOIN account ON account.id = folder.accountID",
        [&](const Row& row) {
            auto id = row.get<std::int64_t>(0);
            auto directory = directories.find(id);
            // A folder without a directory stays out of the map, so its copies get no placement
            // below.
            if (directory == directories.end())
                return 0;
            MailTree::Folder folder{row.get<std::string>(3), directory->second};
            folders.emplace(id, folder);
            try {
                tree.makeFolder(folder, {row.get<std::string>(1), row.get<std::optional<std::int64_t>>(2)});
            } catch (const std::exception&) {
                // The folder's files can still be written below; a missing marker is repaired later.
            }
            return 0;
        });

    struct Copy {
        std::int64_t id, folderID, uid;
    };
    // Groups stand in the order their first message id appears, and the copies within a group
    // ascend by id as well.
    std::vector<std::vector<Copy>> groups;
    std::unordered_map<std::string, std::size_t> groupIndex;
    connection.fetchAll(
        "SELECT message.id, message.folderID, message.uid, message.identity, folder.accountID\n"
        "FROM message JOIN folder ON folder.id = message.folderID ORDER BY message.id",
        [&](const Row& row) {
            // The account is part of the key because accounts do not share messages: identity "a"
            // gives "1 a" in account 1 and "2 a" in account 2. The number ends at the first space,
            // so two pairs cannot give the same key.
            std::string key = std::to_string(row.get<std::int64_t>(4)) + " " + row.get<std::string>(3);
            // groups.size() is the index the new group will have once it is appended; for a known
            // key emplace keeps the old index.
            auto [found, isNew] = groupIndex.emplace(key, groups.size());
            if (isNew)
                groups.emplace_back();
            groups[found->second].push_back(
                {row.get<std::int64_t>(0), row.get<std::int64_t>(1), row.get<std::int64_t>(2)});
            return 0;
        });

    // Only the ids are loaded here; the bodies themselves are read one at a time below.
    std::set<std::int64_t> withBody;
    for (auto id : connection.fetchAll("SELECT messageID FROM messageBody",
                                       [](const Row& row) { return row.get<std::int64_t>(0); }))
        withBody.insert(id);

    // The copy with the lowest id that has a body supplies the bytes for the whole group. A group
    // in which no copy has one had nothing to export and is not a failure.
    for (const auto& group : groups) {
        const Copy* source = nullptr;
        for (const auto& copy : group)
            if (withBody.contains(copy.id)) {
                source = &copy;
                break;
            }
        if (!source)
            continue;
        std::vector<MailTree::Placement> placements;
        for (const auto& copy : group)
            if (auto folder = folders.find(copy.folderID); folder != folders.end())
                placements.push_back({folder->second, copy.uid});
        auto bytes = body(source->id, connection);
        if (!bytes || placements.empty()) {
            countFailure();
            continue;
        }
        try {
            tree.write(*bytes, false, placements);
        } catch (const std::exception&) {
            countFailure();
        }
    }
    changes.flush();
    changes.finish();
}

// The outer optional is empty when there is no row, the inner one when the column is NULL; both
// come back as no body.
std::optional<Blob> BodyExport::body(std::int64_t messageID, Connection& connection) const {
    auto raw = connection.fetchOne(
        "SELECT raw FROM messageBody WHERE messageID = ?",
        [](const Row& row) { return row.get<std::optional<Blob>>(0); }, messageID);
    return raw ? *raw : std::nullopt;
}

void BodyExport::countFailure() {
    std::lock_guard lock(mutex_);
    ++failed_;
}

int BodyExport::failed() const {
    std::lock_guard lock(mutex_);
    return failed_;
}

} // namespace tolmo
