/*
 * Repairs copies that were stored without any header field: the store lists their UIDs, and the
 * header fetched again fills in the row, its identity and its header block. The tests seed such
 * copies beside complete ones, pass fetched placements to completeHeaders and compare rows and
 * files. Bytes a message already has must survive, a header that names a known message joins the
 * copy to it, and a copy with fields is left alone.
 */
#include "MailStore/MailStoreFixture.h"

#include <gmock/gmock.h>

using namespace tolmo;
using namespace tolmo::testing;
using ::testing::ElementsAre;

namespace {

struct MailStoreHeaderRepairTest : ::testing::Test, MailStoreFixture {
    std::int64_t account = addAccount();
    std::int64_t inbox = addFolder(account, "INBOX");
    std::int64_t archive = addFolder(account, "Archive");

    // What an answer without its header left: the copy's location as its identity and no field at all.
    static IncomingPlacement blank(std::int64_t uid) {
        IncomingPlacement p;
        p.uid = uid;
        // For UID 2 this gives "uid:INBOX:7:2", which stands in until a header supplies the real
        // identity.
        p.identity = "uid:INBOX:7:" + std::to_string(uid);
        return p;
    }
    // The same copy as the header fetched again gives it.
    static IncomingPlacement fetched(std::int64_t uid, const std::string& messageID) {
        IncomingPlacement p =
            incoming(uid, "mid:" + messageID, 1772445600, "Subject: " + messageID + "\r\n\r\n");
        p.headers.messageIDHeader = messageID;
        // Differs by UID, so a mix-up between copies shows: UID 2 has size 4002.
        p.size = 4000 + uid;
        p.hasAttachments = true;
        return p;
    }
    std::vector<std::int64_t> blankCopies(std::int64_t folderID) const {
        return run(store.blankCopies(folderID));
    }
};

TEST_F(MailStoreHeaderRepairTest, ACopyWithoutHeaderFieldsIsFoundAndGetsThemWithItsHeaderBlock) {
    insert(inbox, {fetched(1, "<a@x>"), blank(2), blank(3)});
    // The backfill gave one of them its whole bytes, but no fields.
    run(store.storeMessage(bytes("whole of 3"), "preview of 3", false, messageID("uid:INBOX:7:3")));
    // UID 3 is still listed although it has its whole bytes, because what counts here is the
    // missing fields.
    EXPECT_THAT(blankCopies(inbox), ElementsAre(2, 3));
    EXPECT_TRUE(blankCopies(archive).empty());

    run(store.completeHeaders({fetched(2, "<b@x>"), fetched(3, "<c@x>")}, inbox, listing({1, 2, 3})));

    EXPECT_TRUE(blankCopies(inbox).empty());
    // The row is now found under the identity from the header, and no longer under the one made
    // from its location.
    EXPECT_FALSE(messageWithIdentity("uid:INBOX:7:2"));
    const auto second = *messageWithIdentity("mid:<b@x>");
    EXPECT_EQ(second.subject, "Subject mid:<b@x>");
    EXPECT_EQ(second.senderAddress, "ann@x.org");
    EXPECT_EQ(second.sentAt, 1772445600);
    EXPECT_EQ(second.size, 4002);
    EXPECT_EQ(second.hasAttachments, true);
    EXPECT_EQ(second.byteState, ByteState::headers);
    EXPECT_EQ(contents(fileOf(inbox, 2, true)), "Subject: <b@x>\r\n\r\n");
    const auto third = *messageWithIdentity("mid:<c@x>");
    EXPECT_EQ(third.subject, "Subject mid:<c@x>");
    EXPECT_EQ(third.byteState, ByteState::full) << "the bytes it had stay";
    EXPECT_EQ(third.preview, "preview of 3");
    // The fetched header says true, but the value stored with the whole message wins.
    EXPECT_EQ(third.hasAttachments, false) << "read from the whole message already";
    EXPECT_EQ(contents(fileOf(inbox, 3)), "whole of 3");
    EXPECT_EQ(messages().size(), 3u);
}

TEST_F(MailStoreHeaderRepairTest, AHeaderNamingAMessageHeldElsewhereMakesTheCopyOneOfItsCopies) {
    insert(archive, {fetched(9, "<a@x>")});
    insert(inbox, {blank(4)});

    run(store.completeHeaders({fetched(4, "<a@x>")}, inbox, nullptr));

    // The row made for the blank copy is gone, and the message from the archive remains as the
    // single one.
    EXPECT_EQ(messages().size(), 1u);
    EXPECT_EQ(placements(inbox).front().messageID, messageID("mid:<a@x>"));
    // The header block is linked, not written a second time.
    EXPECT_EQ(MailTree::fileNumber(fileOf(inbox, 4, true)), MailTree::fileNumber(fileOf(archive, 9, true)));
}

TEST_F(MailStoreHeaderRepairTest, ACopyThatHasItsFieldsIsLeftAsItIs) {
    insert(inbox, {fetched(1, "<a@x>")});
    const auto before = messages();

    IncomingPlacement other = fetched(1, "<z@x>");
    other.headers.subject = "another subject";
    // UID 1 already has its fields and UID 7 has no copy in the inbox, so neither placement may
    // change or add a row.
    run(store.completeHeaders({other, fetched(7, "<not-held@x>")}, inbox, nullptr));

    EXPECT_EQ(messages(), before);
    EXPECT_EQ(placements(inbox).size(), 1u);
}

} // namespace
