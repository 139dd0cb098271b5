/*
 * These tests check how a store's copies of messages arrive in folders, change flags and go away.
 * Each one fills folders through insert, acts through other store calls, and reads back both the
 * database rows and the files in the mail tree, since the two must agree. A copy is addressed by
 * folder and UID and points at a message that is found by identity, so copies in different folders
 * can share one message and one file.
 */
#include "MailStore/MailStoreFixture.h"

#include <gmock/gmock.h>

using namespace tolmo;
using namespace tolmo::testing;
using ::testing::ElementsAre;

namespace {

// The fixture base is built before these members, and the members in the order written, so account
// must stay ahead of the folders created under it.
struct MailStorePlacementsTest : ::testing::Test, MailStoreFixture {
    std::int64_t account = addAccount();
    std::int64_t inbox = addFolder(account, "INBOX");
    std::int64_t archive = addFolder(account, "Archive");

    // Keeps the order in which placements returns the rows, which matters to callers that compare
    // with ElementsAre.
    std::vector<std::int64_t> uidsIn(std::int64_t folderID) const {
        std::vector<std::int64_t> uids;
        for (const auto& p : placements(folderID))
            uids.push_back(p.uid);
        return uids;
    }
    // The folder must have a row, as the result of folderRow is dereferenced unchecked.
    std::optional<int> unread(std::int64_t folderID) const { return folderRow(folderID)->serverUnread; }
};

TEST_F(MailStorePlacementsTest, ANewMessageWithAHeaderBlockGetsOnePartialFile) {
    insert(inbox, {incoming(1, "mid:a", 5, "Subject: a\r\n\r\n"), incoming(2, "mid:b", 6)});
    EXPECT_EQ(messageWithIdentity("mid:a")->byteState, ByteState::headers);
    // With true as its last argument fileOf names the partial file, which holds just the header
    // block; without it, the whole message's file.
    EXPECT_EQ(contents(fileOf(inbox, 1, true)), "Subject: a\r\n\r\n");
    EXPECT_EQ(messageWithIdentity("mid:b")->byteState, ByteState::none);
    EXPECT_EQ(stateOf(inbox, 2), ByteState::none);
    auto stored = *messageWithIdentity("mid:a");
    EXPECT_EQ(stored.subject, "Subject mid:a");
    EXPECT_EQ(stored.sentAt, 5);
    EXPECT_EQ(stored.preview, std::nullopt);
}

// A write cut before its commit leaves whole, flushed files no row names: a new copy at such a name keeps a
// whole file, and its arriving header block replaces an old one. A copy that joins a stored message shares
// its file.
TEST_F(MailStorePlacementsTest, NewCopiesTakeTheFilesAlreadyAtTheirNames) {
    insert(inbox, {incoming(1, "mid:a")});
    // Makes mid:a whole first, so that its later copy in Archive has a whole file to join.
    run(store.storeMessage(bytes("whole a"), "preview", false, messageID("mid:a")));
    writeFile(fileOf(archive, 7), "whole b");
    writeFile(fileOf(archive, 8, true), "Subject: c\r\n\r\n");

    insert(archive,
           {incoming(6, "mid:a", 0, "Subject: a\r\n\r\n"), incoming(7, "mid:b", 0, "Subject: b\r\n\r\n"),
            incoming(8, "mid:c", 0, "Subject: new c\r\n\r\n")});
    EXPECT_EQ(messageWithIdentity("mid:a")->byteState, ByteState::full);
    // Equal file numbers mean that both names are hard links to one file, so the bytes are not
    // held twice.
    EXPECT_EQ(MailTree::fileNumber(fileOf(archive, 6)), MailTree::fileNumber(fileOf(inbox, 1)));
    EXPECT_EQ(messageWithIdentity("mid:b")->byteState, ByteState::full);
    EXPECT_EQ(contents(fileOf(archive, 7)), "whole b");
    // The whole file at UID 7 already contains a header block, so the arriving one is not written
    // beside it.
    EXPECT_FALSE(std::filesystem::exists(fileOf(archive, 7, true)));
    EXPECT_EQ(messageWithIdentity("mid:c")->byteState, ByteState::headers);
    EXPECT_EQ(contents(fileOf(archive, 8, true)), "Subject: new c\r\n\r\n");
}

TEST_F(MailStorePlacementsTest, AStoredUIDKeepsItsCopyWhateverArrivesThere) {
    insert(inbox, {incoming(1, "mid:a")});
    auto before = placements(inbox);
    // The arrival differs in identity, header block and seen flag, yet none of it may leave a
    // trace: no changed row, no new message, no partial file.
    insert(inbox, {incoming(1, "mid:other", 0, "Subject: x\r\n\r\n", true)});
    EXPECT_EQ(placements(inbox), before);
    EXPECT_FALSE(messageWithIdentity("mid:other"));
    EXPECT_EQ(stateOf(inbox, 1), ByteState::none);
}

TEST_F(MailStorePlacementsTest, ACopyOfAMessageHeldWholeElsewhereSharesItsFile) {
    insert(inbox, {incoming(1, "mid:a")});
    run(store.storeMessage(bytes("whole"), "preview", false, messageID("mid:a")));
    insert(archive, {incoming(9, "mid:a", 0, "Subject: a\r\n\r\n")});
    EXPECT_EQ(messageWithIdentity("mid:a")->byteState, ByteState::full);
    EXPECT_EQ(MailTree::fileNumber(fileOf(archive, 9)), MailTree::fileNumber(fileOf(inbox, 1)));
    EXPECT_FALSE(std::filesystem::exists(fileOf(archive, 9, true)));
    EXPECT_EQ(messages().size(), 1u);
}

TEST_F(MailStorePlacementsTest, TwoCopiesOfOneIdentityInAFolderAreTwoMessages) {
    // Within one folder the second copy cannot join the first copy's message, so it gets an
    // identity of its own, the plain one followed by # and its UID.
    insert(inbox, {incoming(1, "mid:a"), incoming(2, "mid:a")});
    EXPECT_EQ(messages().size(), 2u);
    EXPECT_TRUE(messageWithIdentity("mid:a"));
    EXPECT_TRUE(messageWithIdentity("mid:a#2"));
    // No folder has the id 100, so the insert must store nothing, not even a message without a
    // copy.
    insert(100, {incoming(1, "mid:nowhere")});
    EXPECT_FALSE(messageWithIdentity("mid:nowhere"));
}

// Whether the copy already stored at another UID still holds the plain identity depends on the server's
// listing.
TEST_F(MailStorePlacementsTest, TheListingDecidesWhichCopyHoldsThePlainIdentity) {
    struct Case {
        const char* name;
        // Null stands for having no listing at all, which differs from a listing that lacks a UID.
        MailStore::ListedUIDs listed;
        std::string arrivingAs;
    };
    const Case cases[] = {
        {"no listing", nullptr, "mid:a#5"},
        {"the stored copy listed", listing({3, 5}), "mid:a#5"},
        {"the stored copy gone from the server", listing({2, 5}), "mid:a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case left, so each case starts with UID 3 as the sole holder of
        // mid:a.
        run(store.removePlacements({3, 5}, inbox));
        insert(inbox, {incoming(3, "mid:a")});
        // The listing {2, 5} lacks UID 3, so UID 5 takes over the plain identity; with {3, 5} or
        // no listing UID 3 keeps it and UID 5 becomes mid:a#5.
        run(store.insert({incoming(5, "mid:a")}, inbox, c.listed));
        auto copies = placements(inbox);
        // Even in the last case UID 3 keeps its row: insert uses the listing to choose an
        // identity, not to remove copies.
        ASSERT_EQ(copies.size(), 2u);
        EXPECT_EQ(copies[1].messageID, messageID(c.arrivingAs));
    }
}

TEST_F(MailStorePlacementsTest, StoredFlagsAndEntries) {
    auto seen = incoming(3, "mid:b", 0, std::nullopt, true);
    seen.flags.isFlagged = true;
    insert(inbox, {incoming(1, "mid:a"), seen});
    EXPECT_EQ(run(store.storedFlags(inbox)),
              (MailStore::FlagChanges{{1, MessageFlags{}}, {3, MessageFlags{true, true, false}}}));
    auto placement = placements(inbox)[1];
    // The lookup goes by the placement's row id, not by its UID.
    auto entry = run(store.entry(*placement.id));
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->placement, placement);
    EXPECT_EQ(entry->message.identity, "mid:b");
    EXPECT_EQ(run(store.entry(999)), std::nullopt);
}

// The user's flag changes move the unread counter by the copies that really change; it never drops below 0
// and a counter the server never gave stays unknown.
TEST_F(MailStorePlacementsTest, ChangingFlagsMovesTheUnreadCounterByDeltas) {
    struct Case {
        const char* name;
        std::optional<int> unread;
        std::optional<int> expected;
    };
    const Case cases[] = {
        {"two read, one unread", 5, 4},
        {"at zero", 0, 0},
        {"unknown", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Changing the UIDVALIDITY is what empties the folder. Later cases find it at 2, so going
        // through 1 first makes the second call a change again.
        run(store.open(inbox, 1));
        run(store.open(inbox, 2)); // empties the folder
        insert(inbox,
               {incoming(1, "mid:a"), incoming(2, "mid:b"), incoming(3, "mid:c", 0, std::nullopt, true),
                incoming(4, "mid:d", 0, std::nullopt, true)});
        execute("UPDATE folder SET serverUnread = " + (c.unread ? std::to_string(*c.unread) : "NULL") +
                ", serverCount = 7 WHERE id = " + std::to_string(inbox));
        // 1 and 2 become read, 3 unread, 4 stays read, 99 has no copy.
        run(store.changeFlags({{1, {true, false, false}},
                               {2, {true, true, false}},
                               {3, {false, false, false}},
                               {4, {true, false, true}},
                               {99, {false, false, false}}},
                              inbox));
        EXPECT_EQ(unread(inbox), c.expected);
        EXPECT_EQ(folderRow(inbox)->serverCount, 7);
        EXPECT_EQ(run(store.storedFlags(inbox))[4], (MessageFlags{true, false, true}));
    }
}

TEST_F(MailStorePlacementsTest, ServerFlagsPassOverLeavingCopiesAndCountNothing) {
    insert(inbox, {incoming(6, "mid:a"), incoming(7, "mid:b")});
    run(store.recordMarks(inbox, 2, 2, std::nullopt, std::nullopt));
    run(store.markLeaving(7, inbox));
    run(store.updateFlags({{6, {true, false, false}}, {7, {true, false, false}}}, inbox));
    auto flags = run(store.storedFlags(inbox));
    EXPECT_TRUE(flags[6].isSeen);
    EXPECT_FALSE(flags[7].isSeen);
    // UID 6 did become read, but unlike changeFlags, updateFlags leaves the counter as recorded.
    EXPECT_EQ(unread(inbox), 2);
}

TEST_F(MailStorePlacementsTest, RemovingPlacementsSparesLeavingCopiesAndPrunesMessages) {
    insert(inbox,
           {incoming(1, "mid:a", 0, "Subject: a\r\n\r\n"), incoming(2, "mid:b"), incoming(3, "mid:c")});
    insert(archive, {incoming(1, "mid:b")});
    run(store.markLeaving(3, inbox));
    run(store.removePlacements({}, inbox));
    // UID 3 is named too but stays because it is leaving. Message mid:a loses its last copy and
    // goes with its file, while mid:b lives on through its copy in Archive.
    run(store.removePlacements({1, 2, 3}, inbox));
    EXPECT_THAT(uidsIn(inbox), ElementsAre(3));
    EXPECT_FALSE(std::filesystem::exists(fileOf(inbox, 1, true)));
    EXPECT_FALSE(messageWithIdentity("mid:a"));
    EXPECT_TRUE(messageWithIdentity("mid:b"));
}

TEST_F(MailStorePlacementsTest, RemovingOrphansCountsOnlyThatAccount) {
    const auto other = addAccount("other@x.org");
    insert(inbox, {incoming(1, "mid:a")});
    // The orphans are written directly as rows, since a message that arrives through insert has a
    // copy. Both accounts get the same identity, so only the account can tell them apart.
    execute("INSERT INTO message (accountID, identity, subject, senderAddress, recipients, copyRecipients, "
            "sentAt, "
            "size, byteState) VALUES (" +
            std::to_string(account) + ", 'mid:orphan', '', '', '', '', 0, 0, 'none'), (" +
            std::to_string(other) + ", 'mid:orphan', '', '', '', '', 0, 0, 'none')");
    EXPECT_EQ(run(store.removeOrphans(account)), 1);
    EXPECT_EQ(run(store.removeOrphans(account)), 0);
    // What remains is mid:a, which has a copy, and the other account's orphan.
    EXPECT_EQ(messages().size(), 2u);
}

} // namespace
