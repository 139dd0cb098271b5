// Every mail record written to its table of the current schema and read back unchanged, and rows the records
// can't stand for refused.
#include "TolmoStore/AccountRecord.h"
#include "TolmoStore/Database/Connection.h"
#include "TolmoStore/Database/DatabaseError.h"
#include "TolmoStore/Database/RecordRows.h"
#include "TolmoStore/FolderRecord.h"
#include "TolmoStore/IdentityAccountRecord.h"
#include "TolmoStore/IdentityRecord.h"
#include "TolmoStore/MessageEntry.h"
#include "TolmoStore/Schema/MailMigrations.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace tolmo {
namespace {

// Every test gets its own in-memory database, which disappears with the connection, so no rows
// carry over between tests.
class RecordRowsTest : public ::testing::Test {
protected:
    // The connection is a member and so is open before this body runs, although it is declared
    // below. The migrations build on one another and have to run in ascending order; a new schema
    // version needs its call added at the end, or the records are tested against an outdated
    // table.
    RecordRowsTest() {
        MailMigrations::v1(connection);
        MailMigrations::v2(connection);
        MailMigrations::v3(connection, nullptr);
        MailMigrations::v4(connection);
        MailMigrations::v5(connection);
    }
    Connection connection{":memory:", ConnectionOptions{}};
};

// Rows are inserted parents first, because later records are built from the ids that insert writes
// back into the earlier ones.
TEST_F(RecordRowsTest, RecordsRoundTripThroughTheirTables) {
    AccountRecord account = AccountRecord::gmail("me@gmail.com", 1700000000.25);
    RecordRows::insert(connection, account);
    // An assertion that ends the test, since *account.id is read from here on.
    ASSERT_TRUE(account.id);
    AccountRecord imap("you@x.org", "You", AccountKind::imap, "imap.x.org", 143, TransportSecurity::startTLS,
                       "smtp.x.org", 587, TransportSecurity::startTLS, 5);
    RecordRows::insert(connection, imap);
    EXPECT_EQ(RecordRows::fetchAll<AccountRecord>(connection, "ORDER BY id"), (std::vector{account, imap}));

    AccountRecord sameAddress = AccountRecord::gmail("me@gmail.com", 0);
    // Caught by hand instead of with EXPECT_THROW, so the result code can be checked: it has to be
    // a constraint failure and not just some database error.
    try {
        RecordRows::insert(connection, sameAddress);
        ADD_FAILURE() << "two accounts with one address";
    } catch (const DatabaseError& error) {
        EXPECT_EQ(error.primaryResultCode(), SQLITE_CONSTRAINT);
    }

    // One folder leaves its optional columns empty and the other fills them, so both NULL and real
    // values make the trip.
    FolderRecord bare(*account.id, "INBOX", "INBOX", std::nullopt, std::nullopt, false);
    FolderRecord full(*account.id, "[Gmail]/All Mail", "All Mail", "/", FolderRole::allMail, true);
    full.uidValidity = 4;
    full.syncedAt = 1.5;
    full.directory = "[Gmail]/All Mail";
    full.uidNext = 90;
    // Larger than 32 bits can hold, so a narrowing read or write would show.
    full.highestModSeq = 9000000000;
    full.serverCount = 12;
    // A count of zero must come back as zero and not as absent.
    full.serverUnread = 0;
    for (FolderRecord* folder : {&bare, &full})
        RecordRows::insert(connection, *folder);
    EXPECT_EQ(RecordRows::fetchAll<FolderRecord>(connection, "ORDER BY id"), (std::vector{bare, full}));

    // Mixes absent fields with an empty copy-recipients text: NULL and "" have to stay different
    // in the table.
    const MessageHeaderFields headers{"<m1@x>",  std::nullopt, "Hi", std::nullopt,
                                      "a@x.org", "b@x.org",    "",   {}};
    MessageRecord message(*account.id, "gm:1", -5, headers, 12.5, 300, true);
    message.preview = "Hello";
    message.byteState = ByteState::headers;
    RecordRows::insert(connection, message);
    EXPECT_EQ(RecordRows::fetchOne<MessageRecord>(connection, *message.id), message);

    PlacementRecord placement(*message.id, *full.id, 42,
                              MessageFlags{.isSeen = true, .isFlagged = false, .isAnswered = true});
    // Set after construction, since the constructor has no argument for it; the default false
    // would not show whether the column is stored.
    placement.isLeaving = true;
    RecordRows::insert(connection, placement);
    EXPECT_EQ(RecordRows::fetchOne<PlacementRecord>(connection, *placement.id), placement);

    // One joined row has to yield both records. The two tables share column names such as id, so
    // selectColumns() and decode() must agree on how the columns are told apart.
    const auto entries =
        connection.fetchAll("SELECT " + MessageEntry::selectColumns() +
                                " FROM placement JOIN message ON message.id = placement.messageID",
                            [](const Row& row) { return MessageEntry::decode(row); });
    EXPECT_EQ(entries, (std::vector{MessageEntry{placement, message}}));

    IdentityRecord identity("me@gmail.com", "Me", account.id, true);
    RecordRows::insert(connection, identity);
    EXPECT_EQ(RecordRows::fetchOne<IdentityRecord>(connection, *identity.id), identity);

    // This record is identified by its two ids and has no id of its own to be written back, so it
    // is inserted with plain SQL. columnValues() has to follow the order of the columns named in
    // the statement.
    const IdentityAccountRecord link{*identity.id, *imap.id, true};
    connection.execute("INSERT INTO identityAccount (identityID, accountID, canSend) VALUES (?, ?, ?)",
                       link.columnValues());
    EXPECT_EQ(connection.fetchAll("SELECT * FROM identityAccount",
                                  [](const Row& row) { return IdentityAccountRecord::decode(row); }),
              (std::vector{link}));
}

// A text outside the known cases must raise an error on reading, not turn into a default value.
// The rows are valid when inserted and are then spoiled by SQL, because the records themselves
// can't hold such a text.
TEST_F(RecordRowsTest, UnknownCaseTextsFailToDecode) {
    AccountRecord account = AccountRecord::gmail("me@gmail.com", 0);
    RecordRows::insert(connection, account);
    MessageRecord message(*account.id, "gm:1", std::nullopt, MessageHeaderFields{}, 0, 0, std::nullopt);
    RecordRows::insert(connection, message);
    FolderRecord folder(*account.id, "INBOX", "INBOX", "/", FolderRole::inbox, true);
    RecordRows::insert(connection, folder);

    // Pairs the statement that spoils a row with the read that has to fail on it.
    struct Case {
        const char* change;
        std::function<void()> read;
    };
    const Case cases[] = {
        {"UPDATE message SET byteState = 'partial'",
         [&] { RecordRows::fetchAll<MessageRecord>(connection); }},
        {"UPDATE account SET kind = 'Gmail'", [&] { RecordRows::fetchAll<AccountRecord>(connection); }},
        {"UPDATE account SET smtpSecurity = 'ssl'", [&] { RecordRows::fetchAll<AccountRecord>(connection); }},
        {"UPDATE folder SET role = 'spam'", [&] { RecordRows::fetchAll<FolderRecord>(connection); }},
    };
    for (const Case& c : cases) {
        // The savepoint undoes each change before the next case, so a failure comes from that case
        // alone. ROLLBACK TO restores the rows but leaves the savepoint open; RELEASE then closes
        // it.
        connection.execute("SAVEPOINT changed");
        connection.execute(c.change);
        EXPECT_THROW(c.read(), DatabaseError) << c.change;
        connection.execute("ROLLBACK TO changed");
        connection.execute("RELEASE changed");
    }
    // The folder reads back unchanged, which shows that the last change was undone and that the
    // failures came from the altered texts.
    EXPECT_EQ(RecordRows::fetchAll<FolderRecord>(connection), (std::vector{folder}));
}

} // namespace
} // namespace tolmo
