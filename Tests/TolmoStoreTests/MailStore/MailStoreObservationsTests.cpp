/*
 * Checks the streams the store offers on accounts, folders and message lists, and the queries
 * behind the lists. A stream gives the present state first and new values after commits, so most
 * tests read the first value, change the store and read on until the expected state shows. The
 * last two tests are about speed and size: one asks SQLite for its query plans, the other lists a
 * folder too large for sorting its own copies.
 */
#include "MailStore/MailStoreFixture.h"
#include "TolmoStore/Database/DatabaseError.h"
#include "TolmoStore/MailStoreQueries.h"

#include <gmock/gmock.h>

using namespace tolmo;
using namespace tolmo::testing;
using ::testing::ElementsAre;

namespace {

struct MailStoreObservationsTest : ::testing::Test, MailStoreFixture {
    static std::vector<std::string> identitiesOf(const std::vector<MessageEntry>& entries) {
        std::vector<std::string> names;
        for (const auto& entry : entries)
            names.push_back(entry.message.identity);
        return names;
    }
};

TEST_F(MailStoreObservationsTest, AccountListsFollowEveryCommitInOrder) {
    auto stream = store.observeAccounts();
    EXPECT_TRUE(nextValue(stream)->empty());
    // The changes are made before the stream is read again, so the loop below does not rely on one
    // value for each commit. It asks only that the list never shrinks and at last holds all ten,
    // in the order AccountRecord gives.
    for (int i = 0; i < 10; ++i)
        addAccount("a" + std::to_string(i) + "@x.org");
    std::size_t previous = 0;
    for (;;) {
        auto accounts = *nextValue(stream);
        EXPECT_GE(accounts.size(), previous);
        previous = accounts.size();
        if (previous == 10) {
            EXPECT_EQ(accounts, AccountRecord::ordered(accounts));
            break;
        }
    }
}

TEST_F(MailStoreObservationsTest, FolderSummariesCountLocalCopiesAndTheServersUnread) {
    const auto account = addAccount();
    auto stream = store.observeFolders(account);
    EXPECT_TRUE(nextValue(stream)->empty());
    const auto ids = addFolders(account, {"INBOX", "Empty"});
    insert(ids[0], {incoming(1, "mid:a"), incoming(2, "mid:b")});
    // The server's unread count is 4 while the folder holds two copies, so a 4 in the summary
    // cannot come from counting rows. The total stays 2, the local copies, although 9 is recorded
    // here as well.
    run(store.recordMarks(ids[0], 9, 4, std::nullopt, std::nullopt));
    // The size is tested first, because an earlier value may still be an empty list with no s[0].
    auto summaries = nextValueWhere(
        stream, [](const std::vector<FolderSummary>& s) { return s.size() == 2 && s[0].unreadCount == 4; });
    EXPECT_EQ(summaries[0].totalCount, 2);
    EXPECT_EQ(summaries[1].totalCount, 0);
    EXPECT_EQ(summaries[1].unreadCount, 0);

    run(store.markLeaving(2, ids[0]));
    nextValueWhere(stream, [](const std::vector<FolderSummary>& s) { return s[0].totalCount == 1; });
}

TEST_F(MailStoreObservationsTest, TheUnifiedInboxMergesAccountsNewestFirst) {
    const auto first = addAccount("a@x.org");
    const auto second = addAccount("b@x.org");
    const auto inboxA = addFolder(first, "INBOX", FolderRole::inbox);
    const auto inboxB = addFolder(second, "INBOX", FolderRole::inbox);
    // Sent holds the newest message of all, at 50, so it would head the list if the role did not
    // keep it out.
    const auto sent = addFolder(first, "Sent", FolderRole::sent);
    insert(inboxA, {incoming(1, "mid:a1", 10), incoming(2, "mid:a3", 30)});
    insert(inboxB, {incoming(1, "mid:b2", 20), incoming(2, "mid:b4", 40)});
    insert(sent, {incoming(1, "mid:s5", 50)});

    auto unified = store.observeMessages(FolderRole::inbox, 10);
    EXPECT_THAT(identitiesOf(*nextValue(unified)), ElementsAre("mid:b4", "mid:a3", "mid:b2", "mid:a1"));
    insert(inboxA, {incoming(3, "mid:a6", 60)});
    EXPECT_EQ(
        identitiesOf(nextValueWhere(unified, [](const auto& list) { return list.size() == 5; })).front(),
        "mid:a6");
}

TEST_F(MailStoreObservationsTest, TheLimitIsSQLs) {
    const auto account = addAccount();
    const auto inbox = addFolder(account, "INBOX", FolderRole::inbox);
    insert(inbox, {incoming(1, "mid:1", 1), incoming(2, "mid:2", 2), incoming(3, "mid:3", 3)});
    struct Case {
        int limit;
        std::vector<std::string> expected;
    };
    // As in SQLite, 0 gives no rows, a negative limit gives all of them, and 2 gives the newest
    // two.
    const Case cases[] = {{0, {}}, {-1, {"mid:3", "mid:2", "mid:1"}}, {2, {"mid:3", "mid:2"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limit);
        auto byFolder = store.observeMessages(inbox, c.limit);
        EXPECT_EQ(identitiesOf(*nextValue(byFolder)), c.expected);
        auto byRole = store.observeMessages(FolderRole::inbox, c.limit);
        EXPECT_EQ(identitiesOf(*nextValue(byRole)), c.expected);
    }
}

TEST_F(MailStoreObservationsTest, ARowThatDoesNotDecodeEndsTheStreamWithTheError) {
    addAccount();
    auto stream = store.observeAccounts();
    EXPECT_EQ(nextValue(stream)->size(), 1u);
    // Written with plain SQL, since the store's own calls take a typed record and not a free text
    // for the kind.
    execute("UPDATE account SET kind = 'carrier pigeon'");
    // Values may still come before the error, so the stream is read until it throws. One that
    // simply ended would leave the loop quietly and fail the check.
    const auto readToTheEnd = [&] {
        while (nextValue(stream)) {
        }
    };
    EXPECT_THROW(readToTheEnd(), DatabaseError);
}

// A large folder's list stops at its limit only when it is read in sentAt order from the index; a small one
// sorts its own copies.
TEST_F(MailStoreObservationsTest, MessageListsWalkTheIndexOnSentAtOrSortAFewCopies) {
    using MailStoreQueries::ListPlan;
    struct Case {
        const char* condition;
        ListPlan plan;
        const char* expected;
        const char* unexpected;
    };
    const char* byFolder = "placement.folderID = ?";
    const char* byRole = "placement.folderID IN (SELECT id FROM folder WHERE role = ?)";
    // SQLite reports a sort as a temporary B-tree, which would mean reading every match before the
    // limit applies, so the walking plan must not show one. The sorting plan must start from the
    // folder's copies and never scan message. By role only that scan is ruled out, so one of
    // another table would pass.
    const Case cases[] = {
        {byFolder, ListPlan::walkSentAt, "SCAN message USING INDEX message_sentAt", "TEMP B-TREE"},
        {byRole, ListPlan::walkSentAt, "SCAN message USING INDEX message_sentAt", "TEMP B-TREE"},
        {byFolder, ListPlan::sortCopies, "SEARCH placement USING INDEX", "SCAN"},
        {byRole, ListPlan::sortCopies, "SEARCH placement USING INDEX", "SCAN message"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.condition) + (c.plan == ListPlan::walkSentAt ? " walking" : " sorting"));
        auto plan = database->writer().readNow([&](Connection& db) {
            std::string text;
            // Only the plan is wanted, so the bound 1 and 500 merely fill the parameters. Column 3
            // of each row is SQLite's description of the step; the text is gathered on the side
            // and the returned 0 is not used.
            db.fetchAll(
                "EXPLAIN QUERY PLAN " + MailStoreQueries::messageList(c.condition, c.plan),
                [&](const Row& row) {
                    text += row.get<std::string>(3) + "\n";
                    return 0;
                },
                std::int64_t(1), std::int64_t(500));
            return text;
        });
        EXPECT_THAT(plan, ::testing::HasSubstr(c.expected));
        EXPECT_THAT(plan, ::testing::Not(::testing::HasSubstr(c.unexpected)));
    }
}

TEST_F(MailStoreObservationsTest, ALargeFolderListsItsNewestToo) {
    const auto account = addAccount();
    const auto inbox = addFolder(account, "INBOX", FolderRole::inbox);
    // One copy more than the largest list that is sorted, so the folder falls just on the other
    // side of the limit.
    const auto count = MailStoreQueries::largestSortedList + 1;
    // Stepping by 37 mixes the dates against the ids and, unless 37 divides count, gives each of 0
    // to count - 1 once. With a count of 10 they would run 7, 4, 1, 8, 5, 2, 9, 6, 3, 0. Each
    // copy's UID is its message's id, which is how the newest one, at count - 1, is found and
    // marked as leaving.
    execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
            std::to_string(count) +
            ") INSERT INTO message (accountID, identity, subject, senderAddress, recipients, copyRecipients, "
            "sentAt, "
            "size, byteState) SELECT " +
            std::to_string(account) + ", 'mid:' || i, '', '', '', '', (i * 37) % " + std::to_string(count) +
            ", 0, 'none' FROM n;"
            "INSERT INTO placement (messageID, folderID, uid, isSeen, isFlagged, isAnswered, isLeaving) "
            "SELECT id, " +
            std::to_string(inbox) +
            ", id, 0, 0, 0, 0 FROM message;"
            "UPDATE placement SET isLeaving = 1 WHERE uid = (SELECT id FROM message WHERE sentAt = " +
            std::to_string(count - 1) + ")");
    std::vector<AsyncStream<std::vector<MessageEntry>>> streams;
    streams.push_back(store.observeMessages(inbox, 3));
    streams.push_back(store.observeMessages(FolderRole::inbox, 3));
    for (auto& stream : streams) {
        auto list = *nextValue(stream);
        ASSERT_EQ(list.size(), 3u);
        // The newest copy is leaving and must not take up a place, so the three listed are count -
        // 2, count - 3 and count - 4.
        EXPECT_EQ(list[0].message.sentAt, count - 2);
        EXPECT_EQ(list[2].message.sentAt, count - 4);
    }
}

} // namespace
