// The repairs of the store: the sweep at start, the folder sweep, the rebuilds, the server's placements and
// the settling of attachment flags.
#include "TolmoPlatform/Cancellation.h"
#include "TolmoStore/Database/RecordRows.h"
#include "TolmoStore/MailStore.h"
#include "TolmoStore/Schema/MailDatabase.h"

namespace tolmo {

boost::asio::awaitable<void> MailStore::sweepAtStart(std::int64_t accountID) const {
    // On the writer, not beside it: the sweep deletes staged files and header blocks, and a write in progress
    // stages files and puts header blocks in place.
    return database_->writer().write([accountID, tree = tree_](Connection& db) {
        if (auto account = RecordRows::fetchOne<AccountRecord>(db, accountID))
            tree.sweepAtStart(account->address);
    });
}

boost::asio::awaitable<void> MailStore::sweep(std::int64_t folderID, std::set<std::int64_t> listed,
                                              MailRebuild::HeaderReader reading) const {
    return database_->writer().write(
        [folderID, listed = std::move(listed), reading = std::move(reading), tree = tree_](Connection& db) {
            MailRebuild::sweep(folderID, listed, db, tree, reading);
        });
}

boost::asio::awaitable<void> MailStore::rebuildFolder(std::int64_t folderID,
                                                      MailRebuild::HeaderReader reading) const {
    return database_->writer().write([folderID, reading = std::move(reading), tree = tree_](Connection& db) {
        MailRebuild::rebuildFolder(folderID, db, tree, reading);
    });
}

boost::asio::awaitable<void> MailStore::rebuildAccount(std::int64_t accountID,
                                                       MailRebuild::HeaderReader reading) const {
    return database_->writer().write([accountID, reading = std::move(reading), tree = tree_](Connection& db) {
        MailRebuild::rebuildAccount(accountID, db, tree, reading);
    });
}

boost::asio::awaitable<void>
MailStore::applyServerPlacements(std::map<std::int64_t, ServerPlacement> placements,
                                 std::int64_t folderID) const {
    return database_->writer().write(
        [placements = std::move(placements), folderID, tree = tree_](Connection& db) {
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
