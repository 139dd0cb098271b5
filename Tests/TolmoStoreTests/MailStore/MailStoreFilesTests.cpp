/*
 * Brings the copies of one message into line with the files found in the tree, and checks which
 * file each copy ends up with and which byte state the message row gets. The tests start from a
 * message with a copy in three folders and no file, put files at chosen places by hand and then
 * call the static MailStore functions on the writer's connection. Equal inode numbers show that
 * copies share one file. The last test removes copies instead and follows the message row until no
 * copy is left.
 */
#include "MailStore/MailStoreFixture.h"

#include <gmock/gmock.h>

using namespace tolmo;
using namespace tolmo::testing;

namespace {

struct MailStoreFilesTest : ::testing::Test, MailStoreFixture {
    std::int64_t account = addAccount();
    std::vector<std::int64_t> folders = addFolders(account, {"A", "B", "C"});

    // A message with a copy at UID 1 in each folder, no file anywhere.
    std::int64_t messageInEveryFolder() {
        for (auto folder : folders)
            insert(folder, {incoming(1, "mid:m")});
        return messageID("mid:m");
    }
    ByteState settle(std::int64_t message) {
        return database->writer().writeNow(
            [&](Connection& db) { return MailStore::settle(message, db, tree); });
    }
    // Looks at UID 1, the one messageInEveryFolder gives each copy.
    std::optional<std::uint64_t> inode(std::int64_t folder, bool headersOnly = false) const {
        return MailTree::fileNumber(fileOf(folder, 1, headersOnly));
    }
};

TEST_F(MailStoreFilesTest, SettlingLinksTheBestFileOverTheCopiesThatLackIt) {
    const auto message = messageInEveryFolder();
    writeFile(fileOf(folders[0], 1, true), "headers");
    writeFile(fileOf(folders[1], 1), "whole");
    EXPECT_EQ(settle(message), ByteState::full);
    EXPECT_EQ(messages().front().byteState, ByteState::full);
    // A had a header block, B the whole file and C nothing; all three must end on B's file, with
    // A's header block gone.
    for (auto folder : folders) {
        EXPECT_EQ(inode(folder), inode(folders[1]));
        EXPECT_FALSE(std::filesystem::exists(fileOf(folder, 1, true)));
    }
}

TEST_F(MailStoreFilesTest, HeaderBlocksSettleOntoOneFileToo) {
    const auto message = messageInEveryFolder();
    writeFile(fileOf(folders[2], 1, true), "headers");
    EXPECT_EQ(settle(message), ByteState::headers);
    EXPECT_EQ(inode(folders[0], true), inode(folders[2], true));
    EXPECT_EQ(inode(folders[1], true), inode(folders[2], true));
}

TEST_F(MailStoreFilesTest, TwoWholeFilesOfDifferentInodesAreLeftAlone) {
    const auto message = messageInEveryFolder();
    writeFile(fileOf(folders[0], 1), "one");
    writeFile(fileOf(folders[1], 1), "two");
    EXPECT_EQ(settle(message), ByteState::full);
    EXPECT_NE(inode(folders[0]), inode(folders[1]));
    EXPECT_EQ(contents(fileOf(folders[1], 1)), "two");
    // C had no file and is linked to the one in A, while the differing file in B is kept, since
    // replacing it could lose bytes.
    EXPECT_EQ(inode(folders[2]), inode(folders[0]));
}

TEST_F(MailStoreFilesTest, WithoutFilesOrDirectoriesTheStateIsNone) {
    const auto message = messageInEveryFolder();
    // A deliberately wrong state, which settling has to correct from what is on the disk.
    execute("UPDATE message SET byteState = 'full'");
    EXPECT_EQ(settle(message), ByteState::none);
    EXPECT_EQ(messages().front().byteState, ByteState::none);

    execute("UPDATE folder SET directory = NULL; UPDATE message SET byteState = 'headers'");
    EXPECT_TRUE(database->writer()
                    .readNow([&](Connection& db) { return MailStore::placedFiles(message, db); })
                    .empty());
    EXPECT_EQ(settle(message), ByteState::none);

    // A message without copies settles to none, but its row stays: deleting it is not the work of
    // settle.
    execute("DELETE FROM placement");
    EXPECT_EQ(settle(message), ByteState::none);
    EXPECT_EQ(messages().size(), 1u);
}

TEST_F(MailStoreFilesTest, RemovingCopiesTakesBothFileNamesAndTheLastCopysMessage) {
    const auto message = messageInEveryFolder();
    writeFile(fileOf(folders[0], 1), "whole");
    writeFile(fileOf(folders[0], 1, true), "headers");
    // Ordering by id follows the order of insertion, so copies[0] is the one in folder A, where
    // the files are.
    auto copies = database->writer().readNow([&](Connection& db) {
        return RecordRows::fetchAll<PlacementRecord>(db, "WHERE messageID = ? ORDER BY id", {message});
    });
    database->writer().writeNow([&](Connection& db) { MailStore::remove({copies[0]}, db, tree); });
    EXPECT_FALSE(std::filesystem::exists(fileOf(folders[0], 1)));
    EXPECT_FALSE(std::filesystem::exists(fileOf(folders[0], 1, true)));
    EXPECT_EQ(messages().size(), 1u);
    // Neither call may delete anything: the first names no message, and the second names one that
    // still has two copies.
    database->writer().writeNow([&](Connection& db) {
        MailStore::pruneOrphans({}, db);
        MailStore::pruneOrphans({message}, db);
    });
    EXPECT_EQ(messages().size(), 1u);
    database->writer().writeNow([&](Connection& db) { MailStore::remove({copies[1], copies[2]}, db, tree); });
    EXPECT_TRUE(messages().empty());
}

} // namespace
