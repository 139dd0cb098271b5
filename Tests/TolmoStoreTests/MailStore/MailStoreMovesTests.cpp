/*
 * Checks what moving a message out of a folder does to the store's rows, to the files on disk and
 * to the server counters kept on the folders. A move first marks the source copy as leaving, which
 * hides it from lists and totals, and is then either completed, cleared again or ended by removing
 * the copy. The tests take one stage each and compare rows, files and counters afterwards.
 * Counters are written straight into the database, so each test starts from known numbers.
 */
#include "MailStore/MailStoreFixture.h"

#include <gmock/gmock.h>

using namespace tolmo;
using namespace tolmo::testing;
using ::testing::ElementsAre;

namespace {

// The initialisers run in the order of declaration, so the account has to stay above the folders
// that are given its id.
struct MailStoreMovesTest : ::testing::Test, MailStoreFixture {
    std::int64_t account = addAccount();
    std::int64_t inbox = addFolder(account, "INBOX", FolderRole::inbox);
    std::int64_t archive = addFolder(account, "Archive");
    std::int64_t allMail = addFolder(account, "All Mail", FolderRole::allMail);
    std::int64_t trash = addFolder(account, "Trash", FolderRole::trash);

    // An empty optional is written as NULL, the unknown count: (5, none) becomes "serverCount = 5,
    // serverUnread = NULL".
    void setCounters(std::int64_t folder, std::optional<int> count, std::optional<int> unread) const {
        const auto text = [](std::optional<int> n) { return n ? std::to_string(*n) : std::string("NULL"); };
        execute("UPDATE folder SET serverCount = " + text(count) + ", serverUnread = " + text(unread) +
                " WHERE id = " + std::to_string(folder));
    }
    std::pair<std::optional<int>, std::optional<int>> counters(std::int64_t folder) const {
        auto row = *folderRow(folder);
        return {row.serverCount, row.serverUnread};
    }
    using Counters = std::pair<std::optional<int>, std::optional<int>>;
    std::vector<std::int64_t> uidsIn(std::int64_t folderID) const {
        std::vector<std::int64_t> uids;
        for (const auto& p : placements(folderID))
            uids.push_back(p.uid);
        return uids;
    }
    // A whole message at INBOX 1, unread unless said otherwise.
    std::int64_t wholeInInbox(bool isSeen = false) {
        // The copy arrives without its bytes, which are then stored by message id, so the id has
        // to be looked up in between.
        insert(inbox, {incoming(1, "mid:m", 0, std::nullopt, isSeen)});
        const auto id = messageID("mid:m");
        run(store.storeMessage(bytes("whole"), "", false, id));
        return id;
    }
};

TEST_F(MailStoreMovesTest, ALeavingCopyIsMarkedOnceAndLeftOutOfListsAndTotalsAtOnce) {
    insert(inbox, {incoming(1, "mid:a"), incoming(2, "mid:b")});
    auto messagesStream = store.observeMessages(inbox, 10);
    auto foldersStream = store.observeFolders(account);
    // The first value of each stream is taken before anything changes, so that what is read later
    // comes from the mark.
    EXPECT_EQ(nextValue(messagesStream)->size(), 2u);
    nextValue(foldersStream);

    // The returned entry shows the copy as it was before the mark, hence isLeaving is still false.
    auto entry = run(store.markLeaving(1, inbox));
    ASSERT_TRUE(entry);
    EXPECT_FALSE(entry->placement.isLeaving);
    EXPECT_EQ(entry->message.identity, "mid:a");
    // An empty result stands both for a copy already marked and for a UID that is not there, so a
    // second caller cannot take the same copy.
    EXPECT_EQ(run(store.markLeaving(1, inbox)), std::nullopt);
    EXPECT_EQ(run(store.markLeaving(9, inbox)), std::nullopt);

    auto list = nextValueWhere(messagesStream, [](const auto& list) { return list.size() == 1; });
    EXPECT_EQ(list[0].placement.uid, 2);
    nextValueWhere(foldersStream, [&](const std::vector<FolderSummary>& summaries) {
        for (const auto& s : summaries)
            if (s.folder.id == inbox)
                return s.totalCount == 1;
        return false;
    });

    run(store.clearLeaving(1, inbox));
    EXPECT_FALSE(placements(inbox)[0].isLeaving);
    nextValueWhere(messagesStream, [](const auto& list) { return list.size() == 2; });
    // Clearing a UID that is not in the folder has to pass without an error.
    run(store.clearLeaving(9, inbox));
}

TEST_F(MailStoreMovesTest, OpeningTheDatabaseClearsEveryMark) {
    insert(inbox, {incoming(1, "mid:a"), incoming(2, "mid:b")});
    run(store.markLeaving(1, inbox));
    run(store.markLeaving(2, inbox));
    // The new MailDatabase is built before the assignment destroys the old one, so without this
    // close both would have the file open at the same time.
    database->writer().close();
    database = std::make_unique<MailDatabase>(directory.path() / "mail.sqlite", tree);
    for (const auto& p : placements(inbox))
        EXPECT_FALSE(p.isLeaving);
}

TEST_F(MailStoreMovesTest, ACompletedMoveCarriesTheCopyAndLinksItsFile) {
    const auto message = wholeInInbox();
    setCounters(inbox, 5, 2);
    setCounters(archive, 3, 0);
    run(store.markLeaving(1, inbox));
    // Taken before the move, while the source path still exists. Finding the same number at the
    // destination shows that the file was linked there and not written anew.
    const auto sourceInode = MailTree::fileNumber(fileOf(inbox, 1));

    EXPECT_TRUE(run(store.completeMove(1, false, inbox, archive, 40, false)));
    EXPECT_TRUE(placements(inbox).empty());
    EXPECT_FALSE(std::filesystem::exists(fileOf(inbox, 1)));
    auto carried = placements(archive);
    ASSERT_EQ(carried.size(), 1u);
    EXPECT_EQ(carried[0].uid, 40);
    EXPECT_EQ(carried[0].messageID, message);
    EXPECT_FALSE(carried[0].isLeaving);
    EXPECT_EQ(MailTree::fileNumber(fileOf(archive, 40)), sourceInode);
    EXPECT_EQ(messages().front().byteState, ByteState::full);
    // One unread copy leaves INBOX, 5 and 2 becoming 4 and 1, and reaches Archive, 3 and 0
    // becoming 4 and 1.
    EXPECT_EQ(counters(inbox), (Counters{4, 1}));
    EXPECT_EQ(counters(archive), (Counters{4, 1}));
}

// Whatever is carried, the source copy goes and both folders' counters follow, never below 0, unknown staying
// unknown.
TEST_F(MailStoreMovesTest, MovesThatCarryNothingStillRemoveTheSourceAndCount) {
    // sourceSeen is the flag on the stored copy and callerSeen the one passed to completeMove;
    // they differ wherever a case has to show which of them counts.
    struct Case {
        const char* name;
        bool sourceExists;
        bool sourceSeen;
        bool callerSeen;
        std::optional<std::int64_t> destinationUID;
        bool destinationTaken;
        Counters source;
        Counters destination;
        Counters sourceAfter;
        Counters destinationAfter;
    };
    // The stored flag wins while the source exists: in the first case it is seen, so unread stays
    // 2 and 1 although the caller says unread. In the second it is unread, so 2 and 1 become 1 and
    // 2. Only with the source gone does the caller's word decide.
    const Case cases[] = {
        {"no destination UID", true, true, false, std::nullopt, false, {5, 2}, {1, 1}, {4, 2}, {2, 1}},
        {"destination UID taken", true, false, true, 7, true, {5, 2}, {1, 1}, {4, 1}, {2, 2}},
        {"source gone, caller says unread", false, true, false, 7, false, {5, 2}, {1, 1}, {4, 1}, {2, 2}},
        {"counters at 0 and unknown",
         true,
         false,
         false,
         std::nullopt,
         false,
         {0, 0},
         {std::nullopt, std::nullopt},
         {0, 0},
         {std::nullopt, std::nullopt}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case left. The counters are set after this and after the
        // inserts, so nothing done here shows in them.
        run(store.removeLeaving({1}, inbox));
        run(store.removeLeaving({7}, archive));
        if (c.sourceExists)
            insert(inbox, {incoming(1, "mid:m", 0, "Subject: m\r\n\r\n", c.sourceSeen)});
        if (c.destinationTaken)
            insert(archive, {incoming(7, "mid:other")});
        setCounters(inbox, c.source.first, c.source.second);
        setCounters(archive, c.destination.first, c.destination.second);

        // False means that no copy was carried, not that the move failed: the source and the
        // counters are still dealt with.
        EXPECT_FALSE(run(store.completeMove(1, c.callerSeen, inbox, archive, c.destinationUID, false)));
        EXPECT_TRUE(placements(inbox).empty());
        EXPECT_FALSE(std::filesystem::exists(fileOf(inbox, 1, true)));
        EXPECT_FALSE(messageWithIdentity("mid:m"));
        // A taken UID keeps the message it had; the moved one does not replace it.
        EXPECT_EQ(uidsIn(archive),
                  c.destinationTaken ? std::vector<std::int64_t>{7} : std::vector<std::int64_t>{});
        EXPECT_EQ(counters(inbox), c.sourceAfter);
        EXPECT_EQ(counters(archive), c.destinationAfter);
    }
}

TEST_F(MailStoreMovesTest, AMoveToTrashThatTakesEveryFolderRemovesTheOtherCopiesButLeavingOnes) {
    insert(inbox, {incoming(1, "mid:m")});
    // This copy is seen, unlike the other two, so removing it lowers the folder's count from 10 to
    // 9 and leaves unread at 5.
    insert(allMail, {incoming(2, "mid:m", 0, std::nullopt, true)});
    insert(archive, {incoming(3, "mid:m")});
    const auto message = messageID("mid:m");
    run(store.storeMessage(bytes("whole"), "", false, message));
    // A copy already marked belongs to a move of its own, so the move to Trash must leave it and
    // its folder's counters alone.
    run(store.markLeaving(3, archive));
    setCounters(allMail, 10, 5);
    setCounters(archive, 10, 5);
    setCounters(inbox, 10, 5);
    setCounters(trash, 0, 0);
    run(store.markLeaving(1, inbox));

    // The last argument asks for the message's copies in the other folders to go too.
    EXPECT_TRUE(run(store.completeMove(1, false, inbox, trash, 8, true)));
    EXPECT_TRUE(placements(inbox).empty());
    EXPECT_TRUE(placements(allMail).empty());
    EXPECT_FALSE(std::filesystem::exists(fileOf(allMail, 2)));
    EXPECT_THAT(uidsIn(archive), ElementsAre(3));
    EXPECT_THAT(uidsIn(trash), ElementsAre(8));
    EXPECT_EQ(contents(fileOf(trash, 8)), "whole");
    EXPECT_EQ(counters(inbox), (Counters{9, 4}));
    EXPECT_EQ(counters(allMail), (Counters{9, 5}));
    EXPECT_EQ(counters(archive), (Counters{10, 5}));
    EXPECT_EQ(counters(trash), (Counters{1, 1}));
}

TEST_F(MailStoreMovesTest, RecordingAnArrivalCountsIt) {
    setCounters(inbox, 3, 1);
    // A seen arrival raises only the count, 3 and 1 becoming 4 and 1; the unread one after it
    // raises both, to 5 and 2. Unknown counters stay unknown, and no copy is added.
    run(store.recordArrival(inbox, true));
    EXPECT_EQ(counters(inbox), (Counters{4, 1}));
    run(store.recordArrival(inbox, false));
    EXPECT_EQ(counters(inbox), (Counters{5, 2}));
    setCounters(inbox, std::nullopt, std::nullopt);
    run(store.recordArrival(inbox, false));
    EXPECT_EQ(counters(inbox), (Counters{std::nullopt, std::nullopt}));
    EXPECT_TRUE(placements(inbox).empty());
}

TEST_F(MailStoreMovesTest, RemovingLeavingCopiesTakesThemMarkedOrNot) {
    insert(inbox,
           {incoming(1, "mid:a", 0, "Subject: a\r\n\r\n"), incoming(2, "mid:b"), incoming(3, "mid:c")});
    run(store.markLeaving(1, inbox));
    // An empty set must remove nothing, not the whole folder. The next call takes UID 1, which is
    // marked, and UID 2, which is not.
    run(store.removeLeaving({}, inbox));
    run(store.removeLeaving({1, 2}, inbox));
    EXPECT_THAT(uidsIn(inbox), ElementsAre(3));
    EXPECT_FALSE(std::filesystem::exists(fileOf(inbox, 1, true)));
    // The messages go with their last copies, so only the third is left.
    EXPECT_EQ(messages().size(), 1u);
}

} // namespace
