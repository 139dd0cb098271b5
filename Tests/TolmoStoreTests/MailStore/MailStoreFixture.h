/*
 * Gives each test a mail store on a database file and a directory tree of its own, and turns the
 * store's asynchronous calls into plain ones. A test adds an account, then folders, then
 * placements, since each step needs the id from the one before. The seeding helpers go through the
 * store, so rows and files arise as they do in use, while the reading helpers fetch rows straight
 * from the database and paths from the tree, which lets a test compare the two. execute() goes
 * round the store for states it would not produce by itself.
 */
#pragma once

#include "Database/DatabaseTestSupport.h"
#include "TolmoStore/Database/RecordRows.h"
#include "TolmoStore/MailStore.h"
#include "TolmoStore/Schema/MailDatabase.h"
#include "Tree/MailTreeFixture.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace tolmo::testing {

// A store over a database file and a tree in a temporary folder, with helpers that seed it through the store.
struct MailStoreFixture : MailTreeFixture {
    // Must stay above store, whose initialiser dereferences it; the directory and tree used here
    // come from the base and exist already.
    std::unique_ptr<MailDatabase> database =
        std::make_unique<MailDatabase>(directory.path() / "mail.sqlite", tree);
    MailStore store{*database, tree};

    // Returns once the awaitable has finished, so tests can write store calls one after another; a
    // failure reaches the test as an exception.
    template <typename T> T run(boost::asio::awaitable<T> awaitable) const {
        return runAwaitable(std::move(awaitable));
    }

    std::int64_t addAccount(const std::string& address = "me@x.org") const {
        return *run(store.addAccount(AccountRecord::gmail(address, 0))).id;
    }
    // Stores the folders (paths with "/" as delimiter) and gives their ids in the given order.
    std::vector<std::int64_t> addFolders(std::int64_t accountID, const std::vector<std::string>& paths,
                                         std::optional<FolderRole> role = std::nullopt) const {
        std::vector<FolderRecord> records;
        // The name is the last part of the path: "Work/Old" has its delimiter at 4 and gives
        // "Old". Without one, rfind returns npos, which wraps to 0 when 1 is added, so "INBOX" is
        // kept whole.
        for (const auto& path : paths)
            records.emplace_back(accountID, path, path.substr(path.rfind('/') + 1), "/", role, true);
        std::vector<std::int64_t> ids;
        for (const auto& folder : run(store.storeFolders(records, accountID)))
            ids.push_back(*folder.id);
        return ids;
    }
    std::int64_t addFolder(std::int64_t accountID, const std::string& path,
                           std::optional<FolderRole> role = std::nullopt) const {
        // Needs a known account: for an unknown one the store returns no folders, and front() on
        // the empty list is undefined.
        return addFolders(accountID, {path}, role).front();
    }

    // The identity decides which message a placement belongs to, so using one twice makes two
    // copies of one message. Without a header block the placement brings no bytes for a file.
    static IncomingPlacement incoming(std::int64_t uid, std::string identity, double sentAt = 0,
                                      std::optional<std::string> headerBlock = std::nullopt,
                                      bool isSeen = false) {
        IncomingPlacement p;
        p.uid = uid;
        p.flags.isSeen = isSeen;
        p.identity = std::move(identity);
        // Reads the identity from p because the parameter was moved from on the line before;
        // "mid:a" gives "Subject mid:a".
        p.headers.subject = "Subject " + p.identity;
        p.headers.senderAddress = "ann@x.org";
        p.sentAt = sentAt;
        p.size = 100;
        if (headerBlock)
            p.headerBlock = bytes(*headerBlock);
        return p;
    }
    void insert(std::int64_t folderID, std::vector<IncomingPlacement> placements) const {
        run(store.insert(std::move(placements), folderID, nullptr));
    }
    static MailStore::ListedUIDs listing(std::set<std::int64_t> uids) {
        return std::make_shared<const std::set<std::int64_t>>(std::move(uids));
    }

    std::optional<FolderRecord> folderRow(std::int64_t id) const {
        return database->writer().readNow(
            [id](Connection& db) { return RecordRows::fetchOne<FolderRecord>(db, id); });
    }
    std::vector<PlacementRecord> placements(std::int64_t folderID) const {
        return database->writer().readNow([folderID](Connection& db) {
            return RecordRows::fetchAll<PlacementRecord>(db, "WHERE folderID = ? ORDER BY uid", {folderID});
        });
    }
    std::vector<MessageRecord> messages() const {
        return database->writer().readNow(
            [](Connection& db) { return RecordRows::fetchAll<MessageRecord>(db, "ORDER BY id"); });
    }
    std::optional<MessageRecord> messageWithIdentity(const std::string& identity) const {
        auto all = database->writer().readNow([identity](Connection& db) {
            return RecordRows::fetchAll<MessageRecord>(db, "WHERE identity = ?", {identity});
        });
        if (all.empty())
            return std::nullopt;
        return all.front();
    }
    // Dereferences without a check, so the message must be stored already.
    std::int64_t messageID(const std::string& identity) const { return *messageWithIdentity(identity)->id; }
    void execute(const std::string& sql) const {
        database->writer().writeNow([&](Connection& db) { db.executeScript(sql); });
    }

    // The place of a copy in the tree, for a folder the fixture stored.
    MailTree::Placement placeOf(std::int64_t folderID, std::int64_t uid) const {
        auto folder = *folderRow(folderID);
        auto address = database->writer().readNow([&](Connection& db) {
            return RecordRows::fetchOne<AccountRecord>(db, folder.accountID)->address;
        });
        // The folder must have a directory, so this cannot be used after a test has set that
        // column to NULL.
        return {{address, *folder.directory}, uid};
    }
    // Works out a path whether or not a file is there. For UID 1 the whole message is 1.eml and
    // the header block 1.partial.eml.
    std::filesystem::path fileOf(std::int64_t folderID, std::int64_t uid, bool headersOnly = false) const {
        return tree.fileURL(placeOf(folderID, uid), headersOnly);
    }
    // Asks the tree and not the message row, so a test can check the files apart from the stored
    // byteState.
    ByteState stateOf(std::int64_t folderID, std::int64_t uid) const {
        return tree.state(placeOf(folderID, uid));
    }
};

} // namespace tolmo::testing
