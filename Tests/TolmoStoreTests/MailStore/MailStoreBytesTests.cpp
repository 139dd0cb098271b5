/*
 * Takes messages through having their bytes stored, streamed in, read back, cut down to a header
 * block and listed, checking after each change that the message row and the files in the tree
 * agree. A test usually inserts copies first, since bytes are stored by message id, and then calls
 * the store. Some tests write files or run SQL directly, which puts row and tree at odds in ways
 * the store calls would not. The reads that follow show which of the two decides the answer.
 */
#include "MailStore/MailStoreFixture.h"

#include <atomic>
#include <gmock/gmock.h>
#include <thread>

using namespace tolmo;
using namespace tolmo::testing;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

// Members are initialised in the order declared, after the fixture base, so the account id exists
// before the two folders that need it. Each test gets a new instance.
struct MailStoreBytesTest : ::testing::Test, MailStoreFixture {
    std::int64_t account = addAccount();
    std::int64_t inbox = addFolder(account, "INBOX");
    std::int64_t archive = addFolder(account, "Archive");

    // Keeps "nothing given" (nullopt) apart from a message of zero bytes, which would come back as
    // an empty string.
    std::optional<std::string> raw(std::int64_t message) const {
        auto found = run(store.rawMessage(message));
        if (!found)
            return std::nullopt;
        return std::string(found->begin(), found->end());
    }
    // Keeps order and repeats, so a single comparison checks both the sorting and that no message
    // is listed twice.
    std::vector<std::string> identitiesOf(const std::vector<MessageEntry>& entries) const {
        std::vector<std::string> names;
        for (const auto& entry : entries)
            names.push_back(entry.message.identity);
        return names;
    }
};

TEST_F(MailStoreBytesTest, AStoredMessageIsWrittenToEveryCopyAndReadBack) {
    insert(inbox, {incoming(1, "mid:m", 0, "Subject: m\r\n\r\n")});
    insert(archive, {incoming(2, "mid:m")});
    const auto message = messageID("mid:m");
    EXPECT_EQ(raw(message), std::nullopt);

    run(store.storeMessage(bytes("Subject: m\r\n\r\nbody"), "body", true, message));
    auto row = messages().front();
    EXPECT_EQ(row.byteState, ByteState::full);
    EXPECT_EQ(row.preview, "body");
    EXPECT_EQ(row.hasAttachments, true);
    // Equal file numbers mean that both paths lead to one file, not to two files with equal bytes.
    EXPECT_EQ(MailTree::fileNumber(fileOf(inbox, 1)), MailTree::fileNumber(fileOf(archive, 2)));
    // With true as its last argument, fileOf gives the header block's path. That file must be gone
    // once the whole one is in place.
    EXPECT_FALSE(std::filesystem::exists(fileOf(inbox, 1, true)));
    EXPECT_EQ(raw(message), "Subject: m\r\n\r\nbody");
    EXPECT_EQ(raw(999), std::nullopt);
}

// A message written as it streamed in: the body passed over before it leaves no trace, and the message is
// named as every copy's one file, as bytes given whole would be.
TEST_F(MailStoreBytesTest, AStreamedMessageIsNamedAsEveryCopysFile) {
    insert(inbox, {incoming(1, "mid:m", 0, "Subject: m\r\n\r\n")});
    insert(archive, {incoming(2, "mid:m")});
    // Taken before the incoming file is made, so that a name given to it at creation would show up
    // as a difference.
    const auto before = filesBelow(root);
    IncomingMessageFile incoming(tree);
    incoming.append(bytes("another message's body"));
    EXPECT_EQ(filesBelow(root), before) << "an unnamed file is in no directory";
    // The same object goes on to take the next message. Without this, the earlier body would stand
    // in front of the subject line when the message is read back.
    incoming.clear();
    for (const char* piece : {"Subject: m\r\n", "\r\n", "body"})
        incoming.append(bytes(piece));

    run(store.storeMessage(incoming, "body", true, messageID("mid:m")));
    EXPECT_EQ(raw(messageID("mid:m")), "Subject: m\r\n\r\nbody");
    EXPECT_EQ(MailTree::fileNumber(fileOf(inbox, 1)), MailTree::fileNumber(fileOf(archive, 2)));
    EXPECT_FALSE(std::filesystem::exists(fileOf(inbox, 1, true)));
    EXPECT_EQ(messages().front().preview, "body");
    EXPECT_EQ(messages().front().hasAttachments, true);
    EXPECT_TRUE(MailTree::names(tree.accountURL("me@x.org") / MailTree::stagingName).empty());
    const auto held = incoming.readAll();
    EXPECT_EQ(std::string(held.begin(), held.end()), "Subject: m\r\n\r\nbody") << "still readable once named";
}

TEST_F(MailStoreBytesTest, AMessageWithNowhereToKeepItsBytesStaysAsItIs) {
    insert(inbox, {incoming(1, "mid:m")});
    // Leaves the only copy without a directory. The store call then returns normally but changes
    // nothing in the row: the preview "p" is not kept either.
    execute("UPDATE folder SET directory = NULL");
    const auto message = messageID("mid:m");
    run(store.storeMessage(bytes("whole"), "p", false, message));
    EXPECT_EQ(messages().front().byteState, ByteState::none);
    EXPECT_EQ(messages().front().preview, std::nullopt);
    EXPECT_EQ(raw(message), std::nullopt);
}

TEST_F(MailStoreBytesTest, OnlyAWholeFileIsEverGivenAsTheMessage) {
    insert(inbox, {incoming(1, "mid:m")});
    insert(archive, {incoming(2, "mid:m")});
    const auto message = messageID("mid:m");

    // The row says less than the tree holds: nothing is given.
    writeFile(fileOf(inbox, 1), "whole");
    execute("UPDATE message SET byteState = 'headers'");
    EXPECT_EQ(raw(message), std::nullopt);

    // The first copy holds its header block only: the second copy's whole file is the answer.
    execute("UPDATE message SET byteState = 'full'");
    // The files are changed behind the store's back, so the row goes on saying full while this
    // copy has only a header block.
    std::filesystem::remove(fileOf(inbox, 1));
    writeFile(fileOf(inbox, 1, true), "headers");
    writeFile(fileOf(archive, 2), "whole");
    EXPECT_EQ(raw(message), "whole");

    // No copy holds the whole message any more: a header block is no stand-in for it.
    std::filesystem::remove(fileOf(archive, 2));
    writeFile(fileOf(archive, 2, true), "headers");
    EXPECT_EQ(raw(message), std::nullopt);
}

// A pruning replaces a message's whole file with its header block while readers read it: a reader gets the
// whole message or nothing, never the header block.
TEST_F(MailStoreBytesTest, ReadingWhileTheFileIsReplacedNeverGivesTheHeaderBlock) {
    insert(inbox, {incoming(1, "mid:m")});
    insert(archive, {incoming(2, "mid:m")});
    const auto message = messageID("mid:m");
    // 20014 bytes against the 14 of the header block, so a short or mixed read cannot compare
    // equal to it.
    const std::string whole = "Subject: m\r\n\r\n" + std::string(20000, 'x');
    run(store.storeMessage(bytes(whole), "", false, message));

    std::atomic<bool> done = false;
    std::thread replacer([&] {
        // Every round ends with the whole message stored again, so the next replacement always
        // starts from a full row.
        for (int round = 0; round < 150; ++round) {
            run(store.replaceWithHeaderBlock(bytes("Subject: m\r\n\r\n"), message));
            run(store.storeMessage(bytes(whole), "", false, message));
        }
        done = true;
    });
    int wholeReads = 0;
    int otherReads = 0;
    while (!done) {
        // A read that gives nothing is allowed and counts on neither side.
        if (auto found = run(store.rawMessage(message)))
            ++(std::string(found->begin(), found->end()) == whole ? wholeReads : otherReads);
    }
    replacer.join();
    EXPECT_EQ(otherReads, 0);
    // Without this the test would also pass if every read had come back empty.
    EXPECT_GT(wholeReads, 0);
}

TEST_F(MailStoreBytesTest, TurningBackIntoTheHeaderBlockOnlyFromWhole) {
    insert(inbox, {incoming(1, "mid:m", 0, "Subject: m\r\n\r\n")});
    const auto message = messageID("mid:m");
    // The row is at headers here, not full, so the call must leave the existing block alone and
    // "other" is never written.
    run(store.replaceWithHeaderBlock(bytes("other"), message));
    EXPECT_EQ(contents(fileOf(inbox, 1, true)), "Subject: m\r\n\r\n");

    run(store.storeMessage(bytes("Subject: m\r\n\r\nbody"), "body", false, message));
    run(store.replaceWithHeaderBlock(bytes("Subject: m\r\n\r\n"), message));
    EXPECT_FALSE(std::filesystem::exists(fileOf(inbox, 1)));
    EXPECT_EQ(contents(fileOf(inbox, 1, true)), "Subject: m\r\n\r\n");
    auto row = messages().front();
    EXPECT_EQ(row.byteState, ByteState::headers);
    EXPECT_EQ(row.preview, "body");

    // Held whole with no file place left: the row still says "headers" after.
    execute("UPDATE message SET byteState = 'full'; UPDATE folder SET directory = NULL");
    run(store.replaceWithHeaderBlock(bytes("x"), message));
    EXPECT_EQ(messages().front().byteState, ByteState::headers);
}

TEST_F(MailStoreBytesTest, MessagesHeldWholeAreThoseSentStrictlyBeforeOldestFirst) {
    // UIDs run late, early, edge while the dates are 30, 10, 20, so neither UID nor insertion
    // order gives the expected list. The partial message, sent at 5, would come first if header
    // blocks counted as whole.
    insert(inbox, {incoming(1, "mid:late", 30), incoming(2, "mid:early", 10), incoming(3, "mid:edge", 20),
                   incoming(4, "mid:partial", 5, "Subject: p\r\n\r\n")});
    for (const auto* name : {"mid:late", "mid:early", "mid:edge"})
        run(store.storeMessage(bytes("whole"), "", false, messageID(name)));
    // The bound is exclusive: the message sent at exactly 20 stays out, and only the one sent at
    // 10 is listed.
    EXPECT_THAT(run(store.messagesHeldWhole(account, 20)), ElementsAre(messageID("mid:early")));
    EXPECT_THAT(run(store.messagesHeldWhole(account, 31)),
                ElementsAre(messageID("mid:early"), messageID("mid:edge"), messageID("mid:late")));
    EXPECT_TRUE(run(store.messagesHeldWhole(account + 1, 31)).empty());
}

TEST_F(MailStoreBytesTest, MessagesLackingBytesAreListedOnceByACopyThatIsNotLeaving) {
    insert(inbox, {incoming(1, "mid:two", 10), incoming(2, "mid:gone", 20), incoming(3, "mid:whole", 30),
                   incoming(4, "mid:headers", 40, "Subject: h\r\n\r\n")});
    insert(archive, {incoming(7, "mid:two", 10)});
    run(store.storeMessage(bytes("whole"), "", false, messageID("mid:whole")));
    // Takes away one of the two copies of "mid:two", leaving the archive's. The next call marks
    // the only copy of "mid:gone", which drops that message from the list.
    run(store.markLeaving(1, inbox));
    run(store.markLeaving(2, inbox));

    auto lacking = run(store.messagesLackingBytes(account, std::nullopt, 32));
    // Newest first, 40 before 10. A message with only its header block still lacks bytes.
    EXPECT_THAT(identitiesOf(lacking), ElementsAre("mid:headers", "mid:two"));
    EXPECT_EQ(lacking[1].placement.folderID, archive);
    // Here the date bound is inclusive: the message sent at 40 stays and the one at 10 goes.
    EXPECT_THAT(identitiesOf(run(store.messagesLackingBytes(account, 40, 32))), ElementsAre("mid:headers"));
    EXPECT_TRUE(run(store.messagesLackingBytes(account, std::nullopt, 0)).empty());
    // A negative limit means no limit, whereas zero gives an empty list.
    EXPECT_EQ(run(store.messagesLackingBytes(account, std::nullopt, -1)).size(), 2u);
}

// The backfill asks again every fraction of a second while it is given work: a message it can never store
// must not be work.
TEST_F(MailStoreBytesTest, AMessageWithoutACopyInAFolderDirectoryIsNotListedAsLackingBytes) {
    const auto bare = addFolder(account, "Bare");
    insert(bare, {incoming(1, "mid:nowhere", 10)});
    insert(inbox, {incoming(1, "mid:somewhere", 5)});
    execute("UPDATE folder SET directory = NULL WHERE id = " + std::to_string(bare));
    // This copy arrives after the folder lost its directory, so the message has one copy with a
    // place and one without. The entry must name the inbox's.
    insert(bare, {incoming(2, "mid:somewhere", 5)});
    auto lacking = run(store.messagesLackingBytes(account, std::nullopt, 32));
    EXPECT_THAT(identitiesOf(lacking), ElementsAre("mid:somewhere"));
    EXPECT_EQ(lacking[0].placement.folderID, inbox);
}

TEST_F(MailStoreBytesTest, TheLimitKeepsTheNewest) {
    std::vector<IncomingPlacement> arriving;
    // 7 and 40 share no factor, so i * 7 % 40 gives each date from 0 to 39 once, out of insertion
    // order: 0, 7, 14 and so on, with i = 6 giving 2.
    for (int i = 0; i < 40; ++i)
        arriving.push_back(incoming(i + 1, "mid:" + std::to_string(i), double((i * 7) % 40)));
    insert(inbox, arriving);
    auto lacking = run(store.messagesLackingBytes(account, std::nullopt, 32));
    ASSERT_EQ(lacking.size(), 32u);
    // The 32 kept run from 39 down to 8. The eight oldest, 0 to 7, are cut off.
    for (std::size_t i = 0; i < lacking.size(); ++i)
        EXPECT_EQ(lacking[i].message.sentAt, 39 - double(i));
}

} // namespace
