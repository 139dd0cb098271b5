/*
 * Keeps the folder rows, their directories and the marker in each directory in step while folders
 * are listed, renamed, opened and removed. The tests change folders through the store, then read
 * the row and the marker separately, as a change has to reach both. Opening a folder compares the
 * server's validity and mailbox name with the stored ones, and a difference empties that folder
 * alone. Messages live on as long as a copy in another folder holds them.
 */
#include "MailStore/MailStoreFixture.h"

#include <gmock/gmock.h>

using namespace tolmo;
using namespace tolmo::testing;
using ::testing::ElementsAre;

namespace {

struct MailStoreFoldersTest : ::testing::Test, MailStoreFixture {
    std::int64_t account = addAccount();
    // Gives no value when the directory cannot be listed, so a missing directory fails a
    // comparison instead of stopping the test.
    std::optional<MailTree::Marker> markerIn(const std::string& directory) const {
        auto listing = tree.listing(folder(directory));
        if (!listing)
            return std::nullopt;
        return listing->marker;
    }
    // A folder as the server's list names it, without an id, so the store has to match it to a
    // stored row by its path.
    FolderRecord listed(const std::string& path, std::optional<std::string> delimiter = "/") const {
        return FolderRecord(account, path, path.substr(path.rfind('/') + 1), std::move(delimiter),
                            std::nullopt, true);
    }
};

TEST_F(MailStoreFoldersTest, StoringForAnUnknownAccountStoresNothing) {
    EXPECT_TRUE(run(store.storeFolders({listed("INBOX")}, 999)).empty());
    EXPECT_TRUE(run(store.folders(999)).empty());
    // Not even the root directory may be created for an account that does not exist.
    EXPECT_FALSE(std::filesystem::exists(root));
}

TEST_F(MailStoreFoldersTest, ANewFolderGetsADirectoryInsideItsParentAndAMarkerWithoutValidity) {
    const auto parent = addFolder(account, "Work");
    // The parent is listed again along with its new child and must keep its id instead of becoming
    // a second row.
    auto stored = run(store.storeFolders({listed("Work"), listed("Work/Reports")}, account));
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].id, parent);
    EXPECT_EQ(stored[1].directory, "Work/Reports");
    EXPECT_EQ(markerIn("Work/Reports"), (MailTree::Marker{"Work/Reports", std::nullopt}));
    EXPECT_EQ(folderRow(*stored[1].id), stored[1]);
}

TEST_F(MailStoreFoldersTest, StoringTheStoredListKeepsWhatTheStoreLearnedAndTouchesNoDirectory) {
    const auto inbox = addFolder(account, "INBOX");
    run(store.open(inbox, 7));
    run(store.recordMarks(inbox, 10, 3, 11, 12));
    run(store.markSynced(inbox, 100));
    const auto before = *folderRow(inbox);
    const auto files = filesBelow(root);

    auto relisted = listed("INBOX");
    relisted.name = "Inbox";
    relisted.role = FolderRole::inbox;
    auto stored = run(store.storeFolders({relisted}, account));
    ASSERT_EQ(stored.size(), 1u);
    // Starts from the stored row and changes the two listed fields, so the comparison also covers
    // the validity, the marks and the sync time.
    auto expected = before;
    expected.name = "Inbox";
    expected.role = FolderRole::inbox;
    EXPECT_EQ(stored[0], expected);
    EXPECT_EQ(folderRow(inbox), expected);
    EXPECT_EQ(filesBelow(root), files);
}

TEST_F(MailStoreFoldersTest, TwoNewFoldersOfOnePathRollTheWholeMergeBack) {
    // "A" is valid by itself, but it must not remain when the second "B" fails.
    EXPECT_ANY_THROW(run(store.storeFolders({listed("A"), listed("B"), listed("B")}, account)));
    EXPECT_TRUE(run(store.folders(account)).empty());
}

TEST_F(MailStoreFoldersTest, RemovingGoneFoldersGoesDeepestFirstAndKeepsMessagesHeldElsewhere) {
    const auto ids = addFolders(account, {"INBOX", "Work", "Work/Old"});
    insert(ids[0], {incoming(1, "mid:kept")});
    insert(ids[2], {incoming(1, "mid:kept"), incoming(2, "mid:gone", 0, "Subject: x\r\n\r\n")});

    // The argument names the folders that still exist, so a complete list removes nothing.
    EXPECT_TRUE(run(store.removeFolders({"INBOX", "Work", "Work/Old"}, account)).empty());
    // Work and Work/Old are missing from the list. The child comes first because its directory
    // lies inside the parent's.
    EXPECT_THAT(run(store.removeFolders({"INBOX"}, account)), ElementsAre("Work/Old", "Work"));
    EXPECT_FALSE(std::filesystem::exists(tree.url(folder("Work"))));
    ASSERT_EQ(run(store.folders(account)).size(), 1u);
    EXPECT_TRUE(messageWithIdentity("mid:kept"));
    EXPECT_FALSE(messageWithIdentity("mid:gone"));
    EXPECT_TRUE(run(store.removeFolders({}, 999)).empty());
}

TEST_F(MailStoreFoldersTest, RenamingCarriesDescendantsAndRewritesTheirMarkers) {
    // Workshop begins with "Work" but has no delimiter after it, so a plain prefix match would
    // wrongly rename it.
    const auto ids = addFolders(account, {"Work", "Work/Old", "Workshop"});
    run(store.open(ids[1], 5));
    run(store.renameFolder(ids[0], "Job", "Job"));

    auto work = *folderRow(ids[0]);
    EXPECT_EQ(work.path, "Job");
    EXPECT_EQ(work.directory, "Job");
    auto old = *folderRow(ids[1]);
    EXPECT_EQ(old.path, "Job/Old");
    EXPECT_EQ(old.directory, "Job/Old");
    EXPECT_EQ(markerIn("Job"), (MailTree::Marker{"Job", std::nullopt}));
    // The validity from opening moves along with the marker; losing it would make the folder look
    // as if it had not been opened.
    EXPECT_EQ(markerIn("Job/Old"), (MailTree::Marker{"Job/Old", 5}));
    EXPECT_EQ(folderRow(ids[2])->path, "Workshop");
    EXPECT_FALSE(std::filesystem::exists(tree.url(folder("Work"))));
}

TEST_F(MailStoreFoldersTest, RenamingWithoutADelimiterOrADirectory) {
    const auto ids = addFolders(account, {"Work", "Work/Old"});
    // Without a delimiter the store cannot tell which paths lie below this one, so Work/Old keeps
    // its path.
    execute("UPDATE folder SET delimiter = NULL WHERE path = 'Work'");
    run(store.renameFolder(ids[0], "Job", "Job"));
    EXPECT_EQ(folderRow(ids[0])->path, "Job");
    EXPECT_EQ(folderRow(ids[1])->path, "Work/Old");

    // A folder that has no directory is left unchanged by a rename, its path included.
    execute("UPDATE folder SET directory = NULL WHERE path = 'Work/Old'");
    const auto before = folderRow(ids[1]);
    run(store.renameFolder(ids[1], "Elsewhere", "Elsewhere"));
    EXPECT_EQ(folderRow(ids[1]), before);
}

TEST_F(MailStoreFoldersTest, OpeningWithANewValidityEmptiesTheFolderOnly) {
    const auto inbox = addFolder(account, "INBOX");
    const auto other = addFolder(account, "Other");
    // The first opening has no earlier validity to differ from, so it reports no change.
    EXPECT_FALSE(run(store.open(inbox, 1)));
    EXPECT_EQ(markerIn("INBOX"), (MailTree::Marker{"INBOX", 1}));
    insert(inbox, {incoming(1, "mid:only", 0, "Subject: a\r\n\r\n"), incoming(2, "mid:both")});
    insert(other, {incoming(1, "mid:both")});

    EXPECT_FALSE(run(store.open(inbox, 1)));
    EXPECT_EQ(placements(inbox).size(), 2u);

    run(store.recordMarks(inbox, 2, 1, 3, std::nullopt));
    // The validity goes from 1 to 2, after which the old UIDs no longer name the same messages, so
    // the copies have to go.
    EXPECT_TRUE(run(store.open(inbox, 2)));
    EXPECT_TRUE(placements(inbox).empty());
    EXPECT_FALSE(std::filesystem::exists(fileOf(inbox, 1, true)));
    EXPECT_FALSE(messageWithIdentity("mid:only"));
    // Its copy in the other folder keeps this message alive.
    EXPECT_TRUE(messageWithIdentity("mid:both"));
    EXPECT_EQ(markerIn("INBOX"), (MailTree::Marker{"INBOX", 2}));
    auto row = *folderRow(inbox);
    EXPECT_EQ(row.uidValidity, 2);
    // The recorded count outlives the new validity.
    EXPECT_EQ(row.serverCount, 2);
    EXPECT_FALSE(run(store.open(999, 1)));
}

TEST_F(MailStoreFoldersTest, AnotherFolderUnderTheNameEmptiesItUnderTheSameValidity) {
    const auto inbox = addFolder(account, "INBOX");
    EXPECT_FALSE(run(store.open(inbox, 1, "F1")));
    insert(inbox, {incoming(1, "mid:only", 0, "Subject: a\r\n\r\n")});
    run(store.recordMarks(inbox, 1, 0, 3, 40));
    // Opened without a mailbox name, which must not count as a change from F1.
    EXPECT_FALSE(run(store.open(inbox, 1)));
    EXPECT_EQ(folderRow(inbox)->mailboxID, "F1") << "a server that names none leaves the name kept";
    EXPECT_EQ(placements(inbox).size(), 1u);

    // The validity is still 1, so the name going from F1 to F2 is the one sign that this is
    // another folder.
    EXPECT_TRUE(run(store.open(inbox, 1, "F2", true)));
    EXPECT_TRUE(placements(inbox).empty());
    EXPECT_FALSE(std::filesystem::exists(fileOf(inbox, 1, true)));
    EXPECT_FALSE(messageWithIdentity("mid:only"));
    EXPECT_EQ(markerIn("INBOX"), (MailTree::Marker{"INBOX", 1}));
    auto row = *folderRow(inbox);
    EXPECT_EQ(row.mailboxID, "F2");
    EXPECT_EQ(row.uidValidity, 1);
    EXPECT_EQ(row.uidNext, std::nullopt) << "the marks were the other folder's";
    EXPECT_EQ(row.highestModSeq, std::nullopt);
}

TEST_F(MailStoreFoldersTest, RecordingMarksKeepsWhatTheServerDidNotSay) {
    const auto inbox = addFolder(account, "INBOX");
    run(store.recordMarks(inbox, 10, 3, 11, 12));
    // Only the count is given: it goes from 10 to 9, and the three marks left out keep 3, 11 and
    // 12.
    run(store.recordMarks(inbox, 9, std::nullopt, std::nullopt, std::nullopt));
    auto row = *folderRow(inbox);
    EXPECT_EQ(row.serverCount, 9);
    EXPECT_EQ(row.serverUnread, 3);
    EXPECT_EQ(row.uidNext, 11);
    EXPECT_EQ(row.highestModSeq, 12);
}

} // namespace
