/*
 * Pins down the mail records as plain values, without a database: stored table and column names,
 * what the constructors and the Gmail preset fill in, how accounts sort, which texts decode to a
 * byte state, and how equality and hashing treat optional fields. A recurring concern is that an
 * absent value stays absent and differs from an empty or false one. The names and texts checked
 * here are also what stored rows contain, so a failing expectation can mean that existing
 * databases no longer match.
 */
#include "TolmoStore/AccountRecord.h"
#include "TolmoStore/ByteState.h"
#include "TolmoStore/FolderRecord.h"
#include "TolmoStore/IdentityAccountRecord.h"
#include "TolmoStore/IdentityRecord.h"
#include "TolmoStore/MessageRecord.h"
#include "TolmoStore/PlacementRecord.h"
#include "TolmoTestSupport/AccountRecords.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unordered_set>

namespace tolmo {
namespace {

using testing::account;
using ::testing::ElementsAre;

// The tables and columns are what the database file holds: renaming one breaks every stored database.
TEST(MailRecords, TablesAndColumnsAreTheStoredNames) {
    EXPECT_EQ(AccountRecord::tableName, "account");
    // ElementsAre checks the order as well as the names, so moving a column fails here too.
    EXPECT_THAT(AccountRecord::columnNames,
                ElementsAre("id", "address", "displayName", "kind", "imapHost", "imapPort", "imapSecurity",
                            "smtpHost", "smtpPort", "smtpSecurity", "createdAt"));
    EXPECT_EQ(FolderRecord::tableName, "folder");
    EXPECT_THAT(FolderRecord::columnNames,
                ElementsAre("id", "accountID", "path", "name", "delimiter", "role", "isSelectable",
                            "uidValidity", "syncedAt", "directory", "uidNext", "highestModSeq", "serverCount",
                            "serverUnread", "mailboxID"));
    EXPECT_EQ(MessageRecord::tableName, "message");
    EXPECT_THAT(MessageRecord::columnNames,
                ElementsAre("id", "accountID", "identity", "threadID", "messageIDHeader", "references",
                            "subject", "senderName", "senderAddress", "recipients", "copyRecipients",
                            "sentAt", "size", "hasAttachments", "preview", "byteState"));
    EXPECT_EQ(PlacementRecord::tableName, "placement");
    EXPECT_THAT(PlacementRecord::columnNames, ElementsAre("id", "messageID", "folderID", "uid", "isSeen",
                                                          "isFlagged", "isAnswered", "isLeaving"));
    // Describes the link from a copy to its message: the placement's messageID column refers to
    // the message table.
    EXPECT_EQ(PlacementRecord::message.key, "message");
    EXPECT_EQ(PlacementRecord::message.table, "message");
    EXPECT_EQ(PlacementRecord::message.foreignKey, "messageID");
    EXPECT_EQ(IdentityRecord::tableName, "identity");
    EXPECT_THAT(
        IdentityRecord::columnNames,
        ElementsAre("id", "address", "displayName", "defaultSendAccountID", "preferSameAccountForReply"));
    EXPECT_EQ(IdentityAccountRecord::tableName, "identityAccount");
    EXPECT_THAT(IdentityAccountRecord::columnNames, ElementsAre("identityID", "accountID", "canSend"));
}

// Ports 993 and 465 expect TLS from the first byte, which is why both go with tls and not
// startTLS; changing a port means changing its security as well.
TEST(MailRecords, GmailPresetUsesImplicitTLSOnBothServers) {
    const AccountRecord account = AccountRecord::gmail("me@gmail.com", 1700000000.5);
    // The id stays empty until the record is inserted.
    EXPECT_EQ(account.id, std::nullopt);
    EXPECT_EQ(account.address, "me@gmail.com");
    EXPECT_EQ(account.displayName, std::nullopt);
    EXPECT_EQ(account.kind, AccountKind::gmail);
    EXPECT_EQ(account.imapHost, "imap.gmail.com");
    EXPECT_EQ(account.imapPort, 993);
    EXPECT_EQ(account.imapSecurity, TransportSecurity::tls);
    EXPECT_EQ(account.smtpHost, "smtp.gmail.com");
    EXPECT_EQ(account.smtpPort, 465);
    EXPECT_EQ(account.smtpSecurity, TransportSecurity::tls);
    EXPECT_EQ(account.createdAt, 1700000000.5);
    // Without a display name, the address is shown.
    EXPECT_EQ(account.shownName(), "me@gmail.com");
}

// Renders each sorted account as its shown name, "#" and its id, or "#-" without an id. Account 3
// named "Alice" becomes "Alice#3", so accounts with equal names can still be told apart.
std::vector<std::string> order(std::vector<AccountRecord> accounts) {
    std::vector<std::string> shown;
    for (const AccountRecord& record : AccountRecord::ordered(std::move(accounts)))
        shown.push_back(record.shownName() + (record.id ? "#" + std::to_string(*record.id) : "#-"));
    return shown;
}

TEST(MailRecords, AccountsAreOrderedLikeFileNames) {
    // Numbers by value, letter case ignored, the display name before the address.
    EXPECT_THAT(order({account(1, "mail10@x.org"), account(2, "mail2@x.org"), account(3, "b@x.org", "Alice"),
                       account(4, "Zed@x.org"), account(5, "amy@x.org")}),
                ElementsAre("Alice#3", "amy@x.org#5", "mail2@x.org#2", "mail10@x.org#1", "Zed@x.org#4"));
    // Equal names: an account with an id first, then the lower id.
    EXPECT_THAT(order({account(std::nullopt, "a@x.org", "Same"), account(9, "b@x.org", "same"),
                       account(4, "c@x.org", "Same")}),
                ElementsAre("Same#4", "same#9", "Same#-"));
}

// Code can compare states with <, which relies on the order none, headers, full. Reordering the
// cases would break such comparisons.
TEST(MailRecords, ByteStateIsOrderedAndDecodesOnlyItsOwnTexts) {
    EXPECT_THAT(allByteStates, ElementsAre(ByteState::none, ByteState::headers, ByteState::full));
    EXPECT_LT(ByteState::none, ByteState::headers);
    EXPECT_LT(ByteState::headers, ByteState::full);
    // Each state's text must lead back to that state, or a row written with it couldn't be read
    // again.
    for (ByteState state : allByteStates)
        EXPECT_EQ(fromRawValue<ByteState>(rawValue(state)), state);
    EXPECT_EQ(fromRawValue<ByteState>("headers"), ByteState::headers);
    // Matching is exact: another letter case, an empty text or a trailing space gives no value
    // instead of a nearby state.
    for (std::string_view text : {"partial", "Full", "", "none "})
        EXPECT_EQ(fromRawValue<ByteState>(text), std::nullopt) << text;
}

// The constructor takes message id, folder id and UID, in that order. All three are numbers, so
// swapped arguments would compile; the distinct values 7, 3 and 42 catch that.
TEST(MailRecords, PlacementKeepsItsFlagsAndStartsNotLeaving) {
    const PlacementRecord placement(7, 3, 42,
                                    MessageFlags{.isSeen = true, .isFlagged = false, .isAnswered = true});
    EXPECT_EQ(placement.id, std::nullopt);
    EXPECT_EQ(placement.messageID, 7);
    EXPECT_EQ(placement.folderID, 3);
    EXPECT_EQ(placement.uid, 42);
    EXPECT_TRUE(placement.isSeen);
    EXPECT_FALSE(placement.isFlagged);
    EXPECT_TRUE(placement.isAnswered);
    // Not a constructor argument: leaving is not one of the message flags and has to be set
    // separately.
    EXPECT_FALSE(placement.isLeaving);
    // flags() puts the three separate fields together again.
    EXPECT_EQ(placement.flags(), (MessageFlags{.isSeen = true, .isFlagged = false, .isAnswered = true}));
}

TEST(MailRecords, NewFolderAndMessageLeaveEverythingElseAbsent) {
    const FolderRecord folder(2, "[Gmail]/All Mail", "All Mail", "/", FolderRole::allMail, true);
    // Built from a default record with six fields set, so the comparison also fails if the
    // constructor fills in anything else, such as a UIDVALIDITY or a sync time.
    FolderRecord expected;
    expected.accountID = 2;
    expected.path = "[Gmail]/All Mail";
    expected.name = "All Mail";
    expected.delimiter = "/";
    expected.role = FolderRole::allMail;
    expected.isSelectable = true;
    EXPECT_EQ(folder, expected);

    // The fields are given by position: Message-ID, references, subject, sender name, sender
    // address, recipients, copy recipients, date. The distinct texts show up any two that are
    // swapped.
    const MessageHeaderFields headers{
        "<m1@x>",    "<m0@x>",    "Hello",    "Ann",
        "ann@x.org", "bob@x.org", "cy@x.org", std::chrono::system_clock::time_point(std::chrono::seconds(5))};
    // The send time is passed on its own, 1234 against the header date's 5 seconds, so the check
    // below can tell which one is kept.
    const MessageRecord message(2, "mid:<m1@x>", 77, headers, 1234.0, 2048, std::nullopt);
    EXPECT_EQ(message.id, std::nullopt);
    EXPECT_EQ(message.identity, "mid:<m1@x>");
    EXPECT_EQ(message.threadID, 77);
    EXPECT_EQ(message.messageIDHeader, "<m1@x>");
    EXPECT_EQ(message.references, "<m0@x>");
    EXPECT_EQ(message.subject, "Hello");
    EXPECT_EQ(message.senderName, "Ann");
    EXPECT_EQ(message.senderAddress, "ann@x.org");
    EXPECT_EQ(message.recipients, "bob@x.org");
    EXPECT_EQ(message.copyRecipients, "cy@x.org");
    EXPECT_EQ(message.sentAt, 1234.0); // given, not the header's date
    EXPECT_EQ(message.size, 2048);
    EXPECT_EQ(message.hasAttachments, std::nullopt);
    EXPECT_EQ(message.preview, std::nullopt);
    // A new record claims no stored bytes, even though its header fields are filled in.
    EXPECT_EQ(message.byteState, ByteState::none);
}

// Equal records hash alike, and a change in any one field tells them apart.
TEST(MailRecords, EqualityAndHashCoverEveryField) {
    // Optional fields are left absent here, so the variants below can set one to false or to an
    // empty text and must still count as different.
    const MessageRecord base(1, "gm:1", std::nullopt, MessageHeaderFields{}, 0, 0, std::nullopt);
    // Six copies of the base, each then changed in a single field.
    std::vector<MessageRecord> changed(6, base);
    changed[0].id = 1;
    changed[1].preview = "x";
    changed[2].byteState = ByteState::full;
    // False means known to have none, absent means not yet known, so the two must not be equal.
    changed[3].hasAttachments = false;
    changed[4].senderName = "";
    changed[5].references = "";
    // Inserting goes through both hash and equality: a variant wrongly equal to another record
    // would be dropped and leave the set too small.
    std::unordered_set<MessageRecord> set{base};
    for (const MessageRecord& other : changed) {
        EXPECT_NE(other, base);
        set.insert(other);
    }
    // Six variants and the base give seven entries.
    EXPECT_EQ(set.size(), changed.size() + 1);
    // Looking up a separate copy succeeds only if equal records hash alike.
    EXPECT_TRUE(set.contains(MessageRecord(base)));

    IdentityRecord identity("me@x.org", std::nullopt, 3, true);
    IdentityRecord other = identity;
    // Goes from account 3 to no default account, so an absent value is compared with a present
    // one.
    other.defaultSendAccountID.reset();
    EXPECT_NE(identity, other);
    EXPECT_EQ(std::hash<IdentityRecord>{}(identity), std::hash<IdentityRecord>{}(IdentityRecord(identity)));
    EXPECT_NE((IdentityAccountRecord{1, 2, true}), (IdentityAccountRecord{1, 2, false}));
}

} // namespace
} // namespace tolmo
