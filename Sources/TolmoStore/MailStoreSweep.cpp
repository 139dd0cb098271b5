// The repairs of the store: the sweep at start, the folder sweep, the rebuilds, the server's placements and
// the settling of attachment flags.
#include "TolmoPlatform/Cancellation.h"
#include "TolmoStore/Database/RecordRows.h"
#include "TolmoStore/MailStore.h"
#include "TolmoStore/Schema/MailDatabase.h"
#include "TolmoStore/TreeTransaction.h"

namespace tolmo {

boost::asio::awaitable<void> MailStore::sweepAtStart(std::int64_t accountID) const {
    // In steps, so that neither the first lists nor the writes queued behind the sweep wait for a walk of
    // every file. The folder directories and the staging directory are put right on the writer, as a write in
    // progress stages files there; each folder's names are then read beside the writer, and only the
    // deletions of header blocks beside their whole files wait for it, a share at a time.
    constexpr std::size_t deletionsPerStep = 1000;
    // Named jobs: g++ 12 mishandles lambda temporaries inside a co_await expression. Where a move cut short
    // left the account's files is looked for beside the writer, and put right on it.
    auto findMoved = [accountID, tree = tree_](Connection& db) {
        const auto account = RecordRows::fetchOne<AccountRecord>(db, accountID);
        return account ? tree.movedAway(account->address, otherAddresses(*account, db))
                       : std::vector<std::string>();
    };
    const std::vector<std::string> moved = co_await database_->writer().read(std::move(findMoved));
    auto prepare = [accountID, moved](Connection& db, const MailTree& tree) {
        std::vector<MailTree::Folder> places;
        auto account = RecordRows::fetchOne<AccountRecord>(db, accountID);
        if (!account)
            return places;
        tree.restoreAccount(account->address, moved);
        restoreFolderDirectories(*account, db, tree);
        tree.removeStaging(account->address);
        for (const auto& folder : RecordRows::fetchAll<FolderRecord>(db, "WHERE accountID = ?", {accountID}))
            if (folder.directory)
                places.push_back({account->address, *folder.directory});
        return places;
    };
    const std::vector<MailTree::Folder> places =
        co_await writeWithTree(*database_, tree_, std::move(prepare));
    auto findVacant = [accountID, tree = tree_](Connection& db) {
        const auto account = RecordRows::fetchOne<AccountRecord>(db, accountID);
        return account ? std::pair(*account, vacantDirectories(*account, db, tree))
                       : std::pair(AccountRecord(), std::vector<std::string>());
    };
    const auto found = co_await database_->writer().read(std::move(findVacant));
    if (!found.second.empty()) {
        auto removeThem = [found](Connection& db, const MailTree& tree) {
            removeVacant(found.second, found.first, db, tree);
        };
        co_await writeWithTree(*database_, tree_, std::move(removeThem));
    }
    for (const MailTree::Folder& place : places) {
        auto find = [place, tree = tree_](Connection&) { return tree.headerBlocksBesideWholeFiles(place); };
        const std::vector<std::int64_t> uids = co_await database_->writer().read(std::move(find));
        for (std::size_t start = 0; start < uids.size(); start += deletionsPerStep) {
            const std::vector<std::int64_t> share(
                uids.begin() + std::ptrdiff_t(start),
                uids.begin() + std::ptrdiff_t(std::min(uids.size(), start + deletionsPerStep)));
            auto remove = [place, share](Connection&, const MailTree& tree) {
                for (const std::int64_t uid : share)
                    if (tree.state({place, uid}) == ByteState::full)
                        tree.calls().unlinkIfPresent(tree.fileURL({place, uid}, true));
            };
            co_await writeWithTree(*database_, tree_, std::move(remove));
        }
    }
}

boost::asio::awaitable<void> MailStore::sweep(std::int64_t folderID, std::set<std::int64_t> listed,
                                              MailRebuild::HeaderReader reading) const {
    return writeWithTree(
        *database_, tree_,
        [folderID, listed = std::move(listed), reading = std::move(reading)](Connection& db,
                                                                             const MailTree& tree) {
            // A directory a cut move took away is put back first, not made again empty.
            if (const auto folder = RecordRows::fetchOne<FolderRecord>(db, folderID))
                if (const auto place = treeFolder(*folder, db); place && !tree.exists(*place))
                    restoreFolderDirectories(*RecordRows::fetchOne<AccountRecord>(db, folder->accountID), db,
                                             tree);
            MailRebuild::sweep(folderID, listed, db, tree, reading);
        });
}

boost::asio::awaitable<void> MailStore::rebuildFolder(std::int64_t folderID,
                                                      MailRebuild::HeaderReader reading) const {
    return writeWithTree(*database_, tree_,
                         [folderID, reading = std::move(reading)](Connection& db, const MailTree& tree) {
                             MailRebuild::rebuildFolder(folderID, db, tree, reading);
                         });
}

boost::asio::awaitable<void> MailStore::rebuildAccount(std::int64_t accountID,
                                                       MailRebuild::HeaderReader reading) const {
    return writeWithTree(*database_, tree_,
                         [accountID, reading = std::move(reading)](Connection& db, const MailTree& tree) {
                             MailRebuild::rebuildAccount(accountID, db, tree, reading);
                         });
}

boost::asio::awaitable<void>
MailStore::applyServerPlacements(std::map<std::int64_t, ServerPlacement> placements,
                                 std::int64_t folderID) const {
    return writeWithTree(
        *database_, tree_,
        [placements = std::move(placements), folderID](Connection& db, const MailTree& tree) {
            MailRebuild::apply(placements, folderID, db, tree);
        });
}

boost::asio::awaitable<int> MailStore::settleAttachments(std::int64_t accountID, AttachmentTest test) const {
    // Named jobs: g++ 12 mishandles lambda temporaries inside a co_await expression.
    auto list = [accountID](Connection& db) {
        return db.fetchAll(
            "SELECT id FROM message\nWHERE accountID = ? AND byteState = ? AND hasAttachments IS NULL",
            [](const Row& row) { return row.get<std::int64_t>(0); }, accountID, rawValue(ByteState::full));
    };
    const std::vector<std::int64_t> ids = co_await database_->writer().read(std::move(list));
    int count = 0;
    for (const std::int64_t id : ids) {
        co_await checkCancellation();
        std::optional<std::vector<std::uint8_t>> bytes = co_await rawMessage(id);
        if (!bytes)
            continue;
        const bool flag = test(*bytes);
        auto record = [flag, id](Connection& db) {
            db.execute("UPDATE message SET hasAttachments = ? WHERE id = ? AND hasAttachments IS NULL", flag,
                       id);
        };
        co_await database_->writer().write(std::move(record));
        ++count;
    }
    co_return count;
}

} // namespace tolmo
