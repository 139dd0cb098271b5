/*
 * Opens older, current and new mail databases and checks what an update leaves in the tables, in
 * the mail tree and in the copy kept beside the file. Most tests build an old file with
 * SchemaFixture, which closes it, then construct a MailDatabase on the same path; that constructor
 * takes the copy and runs the pending migrations, and the test reads the result through the writer
 * pool. Some failure tests drive DatabaseSnapshot::migrate with a Migrator of their own, to choose
 * the step that throws. Database, copy and tree share one temporary directory, so each test starts
 * from nothing.
 */
#include "Schema/SchemaFixture.h"
#include "TolmoStore/AccountRecord.h"
#include "TolmoStore/Database/DatabaseError.h"
#include "TolmoStore/Schema/BodyExport.h"
#include "TolmoStore/Schema/DatabaseSnapshot.h"
#include "TolmoStore/Schema/MailDatabase.h"
#include "TolmoTestSupport/FileContents.h"
#include "TolmoTestSupport/TemporaryDirectory.h"

#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <iterator>
#include <sys/stat.h>

using namespace tolmo;
using tolmo::testing::contents;
using tolmo::testing::SchemaFixture;
namespace fs = std::filesystem;

namespace {

// Only column 0 is read, so a query that needs several values joins them into one string with ||.
// Where NULL is expected, callers ask for an optional T.
template <typename T> std::vector<T> column(DatabasePool& pool, const char* sql) {
    std::string query = sql;
    return pool.readNow([&](Connection& connection) {
        return connection.fetchAll(query, [](const Row& row) { return row.get<T>(0); });
    });
}

// Leaves out SQLite's own tables and the migrator's record of applied migrations, so that the list
// and its count cover just the schema's tables.
std::vector<std::string> tables(DatabasePool& pool) {
    return column<std::string>(
        pool, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'"
              " AND name <> 'appliedMigration' ORDER BY name");
}

// The paths and the tree are built anew on each call from the one directory, so a test can close a
// database and open it again simply by constructing another MailDatabase.
class SchemaMigrationTest : public ::testing::Test {
protected:
    fs::path databasePath() const { return directory.path() / "mail.sqlite"; }
    // Spelled out rather than asked of DatabaseSnapshot, so a change to the copy's name shows up
    // as failures here.
    fs::path copyPath() const { return directory.path() / "mail.sqlite.before-migration"; }
    MailTree tree() const { return MailTree(directory.path() / "Mail.noindex"); }

    tolmo::testing::TemporaryDirectory directory;
};

TEST_F(SchemaMigrationTest, ANewFileGetsEveryTableAndNoCopy) {
    // Missing, or left empty by a start that stopped before its first update: nothing to keep a copy of.
    for (const bool leftEmpty : {false, true}) {
        SCOPED_TRACE(leftEmpty ? "an empty file" : "no file");
        // Does nothing on the first pass, when there is no file; on the second it takes away the
        // database that the first pass made and closed at the end of the loop body.
        fs::remove(databasePath());
        if (leftEmpty)
            std::ofstream(databasePath(), std::ios::trunc).close();
        MailDatabase database(databasePath(), tree());
        EXPECT_THAT(tables(database.writer()),
                    ::testing::ElementsAre("account", "calendar", "event", "folder", "identity",
                                           "identityAccount", "message", "placement", "task", "taskList"));
        // Ordering by rowid gives the order in which the migrations were recorded, not just the
        // set of them.
        EXPECT_THAT(
            column<std::string>(database.writer(), "SELECT identifier FROM appliedMigration ORDER BY rowid"),
            ::testing::ElementsAre("v1", "v2", "v3", "v4", "v5", "v6"));
        EXPECT_FALSE(fs::exists(copyPath()));
        EXPECT_EQ(database.unexportedBodies(), 0);
        struct stat status {};
        ASSERT_EQ(::stat(databasePath().c_str(), &status), 0);
        // The mask keeps only the permission bits: the owner may read and write, nobody else may
        // do anything.
        EXPECT_EQ(status.st_mode & 0777, 0600u);
    }
}

TEST_F(SchemaMigrationTest, TheFinalSchemaHasItsKeysIndexesAndCascades) {
    MailDatabase database(databasePath(), tree());
    // SQLite stores no sql text for the indexes it makes itself for UNIQUE and PRIMARY KEY
    // constraints, so this lists just those that a migration created by name.
    EXPECT_THAT(column<std::string>(
                    database.writer(),
                    "SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL ORDER BY name"),
                ::testing::ElementsAre(
                    "calendar_on_accountID", "event_on_calendarID", "event_on_iCalUID", "event_on_startsAt",
                    "folder_on_accountID", "identityAccount_on_accountID", "identity_on_defaultSendAccountID",
                    "message_sentAt", "placement_messageID", "taskList_on_accountID", "task_on_taskListID"));
    database.writer().writeNow([](Connection& connection) {
        // Gives account 1 a row in every dependent table. Account 2 is there so that one
        // identityAccount row has a reason to survive the delete below.
        connection.executeScript(R"(
            INSERT INTO account (id, address, kind, imapHost, imapPort, imapSecurity, smtpHost, smtpPort, smtpSecurity, createdAt)
                VALUES (1, 'a@example.com', 'gmail', 'h', 993, 'tls', 's', 465, 'tls', 0),
                       (2, 'b@example.com', 'gmail', 'h', 993, 'tls', 's', 465, 'tls', 0);
            INSERT INTO folder (id, accountID, path, name, isSelectable) VALUES (1, 1, 'INBOX', 'INBOX', 1);
            INSERT INTO message (id, accountID, identity, subject, senderAddress, recipients, copyRecipients, sentAt, size, byteState)
                VALUES (1, 1, 'gm:1', 's', 'x@example.com', '', '', 0, 1, 'none');
            INSERT INTO placement (messageID, folderID, uid, isSeen, isFlagged, isAnswered, isLeaving) VALUES (1, 1, 5, 0, 0, 0, 0);
            INSERT INTO calendar (id, accountID, googleID, name, colour, isPrimary, isShown) VALUES (1, 1, 'c', 'C', '#fff', 1, 1);
            INSERT INTO event (calendarID, googleID, title, startsAt, endsAt, isAllDay) VALUES (1, 'e', 'E', 0, 1, 0);
            INSERT INTO taskList (id, accountID, googleID, name) VALUES (1, 1, 'l', 'L');
            INSERT INTO task (taskListID, googleID, title, isCompleted, position) VALUES (1, 't', 'T', 0, '');
            INSERT INTO identity (id, address, defaultSendAccountID, preferSameAccountForReply) VALUES (1, 'me@example.com', 1, 1);
            INSERT INTO identityAccount (identityID, accountID, canSend) VALUES (1, 1, 1), (1, 2, 1);
        )");
        // Account 1 already has a folder at INBOX, so a second one with the same path is refused
        // although its name differs. The macro catches the error, and the same write goes on to
        // the delete.
        EXPECT_THROW(
            connection.execute(
                "INSERT INTO folder (accountID, path, name, isSelectable) VALUES (1, 'INBOX', 'x', 1)"),
            DatabaseError);
        // Events and tasks have no account column, so they can go only because their calendar or
        // task list goes: the cascade has to reach across two levels.
        connection.execute("DELETE FROM account WHERE id = 1");
    });
    for (const char* table : {"folder", "message", "placement", "calendar", "event", "taskList", "task"})
        EXPECT_EQ(
            column<std::int64_t>(database.writer(), (std::string("SELECT COUNT(*) FROM ") + table).c_str())
                .front(),
            0)
            << table;
    // The identity outlives its account. It keeps the link to account 2, and its default sending
    // account becomes NULL instead of pointing at a row that is gone.
    EXPECT_THAT(column<std::int64_t>(database.writer(), "SELECT accountID FROM identityAccount"),
                ::testing::ElementsAre(2));
    EXPECT_THAT(
        column<std::optional<std::int64_t>>(database.writer(), "SELECT defaultSendAccountID FROM identity"),
        ::testing::ElementsAre(std::nullopt));
}

// Every earlier schema, with the rows it could hold, comes up to the current one with every row accounted
// for.
class SchemaFromEarlierVersionTest : public SchemaMigrationTest, public ::testing::WithParamInterface<int> {};

// The parameter is the number of migrations the old file has been through. Both values must end in
// the same messages, placements, files and accounts.
TEST_P(SchemaFromEarlierVersionTest, LegacyRowsBecomeMessagesAndPlacementsWithTheirBodiesInTheTree) {
    int versions = GetParam();
    SchemaFixture::build(databasePath(), versions, [&](Connection& connection) {
        SchemaFixture::legacyMail(connection);
        // The Google rows need tables that a v1 file does not have yet.
        if (versions >= 2)
            SchemaFixture::googleData(connection);
    });
    MailDatabase database(databasePath(), tree());
    auto& pool = database.writer();
    EXPECT_EQ(database.unexportedBodies(), 0);
    EXPECT_THAT(column<std::string>(pool, "SELECT identifier FROM appliedMigration ORDER BY rowid"),
                ::testing::ElementsAre("v1", "v2", "v3", "v4", "v5", "v6"));

    struct Message {
        std::int64_t accountID;
        std::string identity;
        std::optional<std::string> preview;
        std::string byteState;
        std::string subject;
        bool operator==(const Message&) const = default;
    };
    auto messages = pool.readNow([](Connection& connection) {
        return connection.fetchAll(
            "SELECT accountID, identity, preview, byteState, subject FROM message ORDER BY id",
            [](const Row& row) {
                return Message{row.get<std::int64_t>(0), row.get<std::string>(1),
                               row.get<std::optional<std::string>>(2), row.get<std::string>(3),
                               row.get<std::string>(4)};
            });
    });
    // Old rows 1 and 2 share account and identity, so they become one message, with the subject of
    // row 1 and the preview and body of row 2. Rows 3 and 4 share an identity within one folder,
    // so the second becomes a message of its own, with its uid 12 appended to the identity. Row 5
    // matches row 1 but belongs to the other account and stays separate. The byte state is full
    // just where a body was stored.
    EXPECT_EQ(messages, (std::vector<Message>{{1, "mid:<m1>", "first preview", "full", "subject 1"},
                                              {1, "mid:<m2>", "p2", "none", "subject 3"},
                                              {1, "mid:<m2>#12", "p2 again", "none", "subject 4"},
                                              {2, "mid:<m1>", std::nullopt, "full", "subject 5"},
                                              {1, "uid:Work:8:30", std::nullopt, "none", "subject 6"}}));

    // Placements keep the old row ids; both copies of m1 in a@ belong to one message.
    auto placements = pool.readNow([](Connection& connection) {
        return connection.fetchAll(
            "SELECT placement.id, message.identity, placement.folderID, placement.uid, isSeen, isFlagged, "
            "isAnswered, isLeaving"
            " FROM placement JOIN message ON message.id = placement.messageID ORDER BY placement.id",
            [](const Row& row) {
                // Flattens a row to "id identity folder/uid flags". The four digits are seen,
                // flagged, answered and leaving: the fixture's 1, 0, 1 and a new 0 give 1010.
                return std::to_string(row.get<std::int64_t>(0)) + " " + row.get<std::string>(1) + " " +
                       std::to_string(row.get<std::int64_t>(2)) + "/" +
                       std::to_string(row.get<std::int64_t>(3)) + " " + std::to_string(row.get<int>(4)) +
                       std::to_string(row.get<int>(5)) + std::to_string(row.get<int>(6)) +
                       std::to_string(row.get<int>(7));
            });
    });
    EXPECT_THAT(placements, ::testing::ElementsAre("1 mid:<m1> 1/10 1010", "2 mid:<m1> 4/20 1010",
                                                   "3 mid:<m2> 1/11 1010", "4 mid:<m2>#12 1/12 1010",
                                                   "5 mid:<m1> 5/10 1010", "6 uid:Work:8:30 2/30 1010"));
    // Folders 1 and 5 may both use INBOX, because the tree keeps each account's folders apart.
    // [Gmail] gets a directory too, although it cannot be selected.
    EXPECT_THAT(column<std::string>(pool, "SELECT directory FROM folder ORDER BY id"),
                ::testing::ElementsAre("INBOX", "Work", "[Gmail]", "[Gmail]/All Mail", "INBOX"));
    EXPECT_EQ(column<std::int64_t>(pool, "SELECT COUNT(*) FROM folder WHERE mailboxID IS NULL").front(), 5)
        << "no server has named a folder yet";

    // One file per message, linked into each folder holding a copy.
    MailTree::Folder inbox{"a@example.com", "INBOX"}, allMail{"a@example.com", "[Gmail]/All Mail"},
        otherInbox{"b@example.com", "INBOX"};
    // A file is located by the uid of its placement, so the one message has two paths: uid 10 in
    // the inbox and uid 20 in All Mail.
    auto first = tree().fileURL({inbox, 10}, false), second = tree().fileURL({allMail, 20}, false);
    EXPECT_EQ(contents(first), "body of m1");
    // Equal file numbers prove two names for one file, where equal contents could also come from
    // two separate files.
    EXPECT_EQ(MailTree::fileNumber(first), MailTree::fileNumber(second));
    EXPECT_EQ(contents(tree().fileURL({otherInbox, 10}, false)), "body of b");
    // The other account's message has the same identity, so this guards against linking bodies
    // across accounts.
    EXPECT_NE(MailTree::fileNumber(first), MailTree::fileNumber(tree().fileURL({otherInbox, 10}, false)));
    // The 7 is the inbox's uidValidity from the fixture, carried from the folder row into the
    // tree.
    EXPECT_EQ(tree().listing(inbox)->marker, (MailTree::Marker{"INBOX", 7}));

    // Accounts gain their sending settings; ids stay.
    auto accounts = pool.readNow([](Connection& connection) {
        return connection.fetchAll("SELECT id, displayName IS NULL, imapSecurity, smtpHost, smtpPort, "
                                   "smtpSecurity, createdAt FROM account ORDER BY id",
                                   [](const Row& row) {
                                       // std::to_string prints a double with six decimals, so a
                                       // createdAt of 100.5 is expected as 100.500000.
                                       return std::to_string(row.get<std::int64_t>(0)) + " " +
                                              std::to_string(row.get<int>(1)) + " " +
                                              row.get<std::string>(2) + " " + row.get<std::string>(3) + " " +
                                              std::to_string(row.get<int>(4)) + " " +
                                              row.get<std::string>(5) + " " +
                                              std::to_string(row.get<double>(6));
                                   });
    });
    std::string smtp(AccountRecord::gmailSMTPHost);
    EXPECT_THAT(accounts, ::testing::ElementsAre("1 1 tls " + smtp + " 465 tls 100.500000",
                                                 "2 1 tls " + smtp + " 465 tls 200.000000"));
    EXPECT_EQ(tables(pool).size(), 10u);
    if (versions >= 2) {
        EXPECT_THAT(column<std::string>(pool, "SELECT syncToken FROM calendar"),
                    ::testing::ElementsAre("token"));
        EXPECT_THAT(column<std::string>(pool, "SELECT title FROM event"), ::testing::ElementsAre("Lunch"));
        EXPECT_THAT(column<std::string>(pool, "SELECT title FROM task"), ::testing::ElementsAre("Milk"));
    }
    // The copy is the database as it was before the update.
    auto copy = DatabasePool::open(copyPath());
    // The fixture records one row per migration, so the count equals the parameter only if the
    // copy was taken before the first new migration ran.
    EXPECT_THAT(column<std::string>(*copy, "SELECT identifier FROM appliedMigration ORDER BY rowid").size(),
                versions);
    // The current schema has no messageBody table, so finding both bodies here shows that the copy
    // still has the old layout and lost nothing when they moved to the tree.
    EXPECT_EQ(column<std::int64_t>(*copy, "SELECT COUNT(*) FROM messageBody").front(), 2);
}

// Later starting points have tests of their own, because from v3 on the rows already have the new
// layout and legacyMail would not fit.
INSTANTIATE_TEST_SUITE_P(FromV1AndV2, SchemaFromEarlierVersionTest, ::testing::Values(1, 2));

TEST_F(SchemaMigrationTest, AV3DatabaseOnlyGainsSendingSettings) {
    // The fixture runs v3 without a tree, which works because a new file holds no bodies to write
    // out.
    SchemaFixture::build(databasePath(), 3, [](Connection& connection) {
        connection.executeScript(R"(
            INSERT INTO account (id, address, kind, imapHost, imapPort, createdAt) VALUES (4, 'a@example.com', 'gmail', 'imap.gmail.com', 993, 1);
            INSERT INTO folder (id, accountID, path, name, isSelectable, directory) VALUES (2, 4, 'INBOX', 'INBOX', 1, 'INBOX');
            INSERT INTO message (id, accountID, identity, subject, senderAddress, recipients, copyRecipients, sentAt, size, byteState)
                VALUES (3, 4, 'gm:9', 's', 'x@example.com', '', '', 0, 1, 'headers');
            INSERT INTO placement (id, messageID, folderID, uid, isSeen, isFlagged, isAnswered, isLeaving) VALUES (8, 3, 2, 5, 1, 0, 0, 1);
        )");
    });
    MailDatabase database(databasePath(), tree());
    auto& pool = database.writer();
    EXPECT_THAT(column<std::string>(pool, "SELECT address || ' ' || smtpPort FROM account WHERE id = 4"),
                ::testing::ElementsAre("a@example.com 465"));
    EXPECT_THAT(column<std::string>(pool, "SELECT byteState FROM message WHERE id = 3 AND accountID = 4"),
                ::testing::ElementsAre("headers"));
    // Stored as 1 and read back as 0: a leaving mark does not survive an open, while the placement
    // itself does.
    EXPECT_THAT(column<std::int64_t>(pool, "SELECT isLeaving FROM placement WHERE id = 8"),
                ::testing::ElementsAre(0));
    // Three, because v4 to v6 ran after the copy was taken. The pool is a temporary, which is
    // enough since column returns its rows by value before the pool goes.
    EXPECT_THAT(
        column<std::int64_t>(*DatabasePool::open(copyPath()), "SELECT COUNT(*) FROM appliedMigration"),
        ::testing::ElementsAre(3));
}

TEST_F(SchemaMigrationTest, AV5DatabaseKeepsItsMessagesWithoutAKnownArrival) {
    SchemaFixture::build(databasePath(), 5, [](Connection& connection) {
        connection.executeScript(R"(
            INSERT INTO account (id, address, kind, imapHost, imapPort, imapSecurity, smtpHost, smtpPort, smtpSecurity, createdAt)
                VALUES (4, 'a@example.com', 'gmail', 'h', 993, 'tls', 's', 465, 'tls', 0);
            INSERT INTO message (id, accountID, identity, subject, senderAddress, recipients, copyRecipients, sentAt, size, byteState)
                VALUES (3, 4, 'gm:9', 's', 'x@example.com', '', '', 12, 1, 'headers');
        )");
    });
    MailDatabase database(databasePath(), tree());
    // COALESCE is needed because joining text with NULL makes the whole string NULL. A message
    // stored before v6 must report no arrival rather than borrow its sentAt of 12.
    EXPECT_THAT(column<std::string>(database.writer(),
                                    "SELECT sentAt || ' ' || COALESCE(arrivedAt, 'unknown') FROM message"),
                ::testing::ElementsAre("12.0 unknown"));
    EXPECT_THAT(
        column<std::int64_t>(*DatabasePool::open(copyPath()), "SELECT COUNT(*) FROM appliedMigration"),
        ::testing::ElementsAre(5));
}

TEST_F(SchemaMigrationTest, ACurrentDatabaseGetsNoCopyAndOnlyItsLeavingMarksCleared) {
    {
        // The inner block closes this database before the second open below, which then finds a
        // file with nothing left to migrate.
        MailDatabase database(databasePath(), tree());
        database.writer().writeNow([](Connection& connection) {
            // Two placements are leaving and one is not, each with other flags, so the result
            // shows that clearing the mark touches nothing else.
            connection.executeScript(R"(
                INSERT INTO account (id, address, kind, imapHost, imapPort, imapSecurity, smtpHost, smtpPort, smtpSecurity, createdAt)
                    VALUES (1, 'a@example.com', 'gmail', 'h', 993, 'tls', 's', 465, 'tls', 0);
                INSERT INTO folder (id, accountID, path, name, isSelectable) VALUES (1, 1, 'INBOX', 'INBOX', 1);
                INSERT INTO message (id, accountID, identity, subject, senderAddress, recipients, copyRecipients, sentAt, size, byteState)
                    VALUES (1, 1, 'gm:1', 's', 'x@example.com', '', '', 0, 1, 'none');
                INSERT INTO placement (messageID, folderID, uid, isSeen, isFlagged, isAnswered, isLeaving)
                    VALUES (1, 1, 5, 1, 0, 0, 1), (1, 1, 6, 0, 1, 0, 1), (1, 1, 7, 0, 0, 0, 0);
            )");
        });
    }
    { std::ofstream(copyPath(), std::ios::trunc) << "an older copy"; }
    // With no migration pending, the planted text must stay: a copy from an earlier update is not
    // overwritten by an ordinary open.
    MailDatabase database(databasePath(), tree());
    EXPECT_EQ(contents(copyPath()), "an older copy");
    // The digits are seen, flagged and leaving. Uid 5 went in as 1, 0, 1 and must read 100.
    EXPECT_THAT(column<std::string>(
                    database.writer(),
                    "SELECT uid || ':' || isSeen || isFlagged || isLeaving FROM placement ORDER BY uid"),
                ::testing::ElementsAre("5:100", "6:010", "7:000"));
}

TEST_F(SchemaMigrationTest, AnOlderCopyIsReplacedWhenAnUpdateRuns) {
    SchemaFixture::build(databasePath(), 3, [](Connection&) {});
    { std::ofstream(copyPath(), std::ios::trunc) << "an older copy"; }
    // The same planted text, but here v4 to v6 are pending, so a real copy must take its place. If
    // the text remained, the query below could not find three migrations in it.
    MailDatabase database(databasePath(), tree());
    EXPECT_THAT(
        column<std::int64_t>(*DatabasePool::open(copyPath()), "SELECT COUNT(*) FROM appliedMigration"),
        ::testing::ElementsAre(3));
    struct stat status {};
    ASSERT_EQ(::stat(copyPath().c_str(), &status), 0);
    // The planted file was created with the process's default permissions, and the copy that
    // replaces it must not take those over.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
}

TEST_F(SchemaMigrationTest, ACopyThatCannotBeTakenStopsTheOpenBeforeAnyUpdate) {
    SchemaFixture::build(databasePath(), 2, SchemaFixture::legacyMail);
    // A directory with something in it can neither be removed by a plain fs::remove nor be
    // replaced by renaming a file over it, so the copy has nowhere to go.
    fs::create_directories(copyPath() / "in the way");
    EXPECT_THROW(MailDatabase(databasePath(), tree()), fs::filesystem_error);
    auto pool = DatabasePool::open(databasePath());
    // Still at v2: without a copy to fall back on, not even the first pending migration may run.
    EXPECT_THAT(column<std::string>(*pool, "SELECT identifier FROM appliedMigration ORDER BY rowid"),
                ::testing::ElementsAre("v1", "v2"));
    // Writing the bodies out is what creates the tree, so a missing root shows that the export
    // never began.
    EXPECT_FALSE(fs::exists(tree().root()));
}

TEST_F(SchemaMigrationTest, AFailedUpdatePutsBackTheCopy) {
    // A folder of an account that does not exist: the check before v3 commits refuses it.
    SchemaFixture::build(databasePath(), 2, [](Connection& connection) {
        SchemaFixture::legacyMail(connection);
        // SchemaFixture switches foreign keys off while it fills, otherwise this row would be
        // refused here and never reach the update.
        connection.execute(
            "INSERT INTO folder (id, accountID, path, name, isSelectable) VALUES (9, 99, 'Lost', 'Lost', 1)");
    });
    try {
        MailDatabase database(databasePath(), tree());
        // FAIL returns from the test, so the checks after the catch run only when the update was
        // refused.
        FAIL() << "the update succeeded";
    } catch (const MailDatabase::MigrationError& error) {
        EXPECT_EQ(error.userMessage(),
                  "tolmo could not update its database and put back the copy taken before the update. "
                  "The copy is at " +
                      copyPath().string() + ".");
        EXPECT_EQ(error.copy(), copyPath());
        EXPECT_THAT(error.reason(), ::testing::HasSubstr("FOREIGN KEY"));
        // Tells the two outcomes apart: the update failed, but putting the copy back did not.
        EXPECT_FALSE(error.restoreFailure());
    }
    // Compares bytes, not rows: the whole file must be the one from before the update.
    EXPECT_EQ(contents(databasePath()), contents(copyPath()));
    // A write-ahead log left over from the failed update could be applied to the restored file at
    // the next open.
    EXPECT_FALSE(fs::exists(databasePath().string() + "-wal"));
    EXPECT_FALSE(fs::exists(databasePath().string() + "-shm"));
    auto pool = DatabasePool::open(databasePath());
    EXPECT_THAT(column<std::string>(*pool, "SELECT identifier FROM appliedMigration ORDER BY rowid"),
                ::testing::ElementsAre("v1", "v2"));
    EXPECT_EQ(column<std::int64_t>(*pool, "SELECT COUNT(*) FROM messageBody").front(), 2);
    // Six rows, one for each copy of a message as in the old layout. Had v3's work remained, there
    // would be five, as the two copies of m1 would be one.
    EXPECT_EQ(column<std::int64_t>(*pool, "SELECT COUNT(*) FROM message").front(), 6);
}

// An update cut short in any migration, even after v3 has written files into the tree, leaves the database
// as it was; the next open then completes it to the same result.
TEST(SchemaCutShortTest, AnUpdateFailedInAnyMigrationIsRedoneWholeAtTheNextOpen) {
    // v1 is not in the list because the fixture has already applied it, so its function would not
    // be called and could not fail.
    for (const char* failing : {"v2", "v3", "v4", "v5", "v6"}) {
        SCOPED_TRACE(failing);
        tolmo::testing::TemporaryDirectory directory;
        fs::path path = directory.path() / "mail.sqlite";
        MailTree tree(directory.path() / "Mail.noindex");
        SchemaFixture::build(path, 1, SchemaFixture::legacyMail);
        {
            // The block ends the pool's life before the file is compared and opened again.
            auto pool = DatabasePool::open(path);
            // Writes into the same tree that the later open uses, so a failure in v3 or after
            // leaves files behind that the second attempt has to cope with.
            BodyExport exporter(tree);
            // "v1" has run already; each later one runs whole, then the failing one gives up before
            // committing.
            Migrator failingOne;
            for (const char* identifier : {"v1", "v2", "v3", "v4", "v5", "v6"}) {
                // The identifier is captured by value because the function runs inside migrate,
                // after this loop and its variable are gone. The things captured by reference
                // outlive that call.
                Migrator::Migration run = [&, identifier](Connection& connection) {
                    if (std::string(identifier) == "v1")
                        MailMigrations::v1(connection);
                    if (std::string(identifier) == "v2")
                        MailMigrations::v2(connection);
                    if (std::string(identifier) == "v3")
                        MailMigrations::v3(connection, &exporter);
                    if (std::string(identifier) == "v4")
                        MailMigrations::v4(connection);
                    if (std::string(identifier) == "v5")
                        MailMigrations::v5(connection);
                    if (std::string(identifier) == "v6")
                        MailMigrations::v6(connection);
                    // Thrown after the migration's own work, so there is something to undo. One
                    // side is made a std::string because comparing two char pointers would compare
                    // addresses.
                    if (std::string(identifier) == failing)
                        throw DatabaseError(10, "cut short");
                };
                failingOne.registerMigration(identifier, run);
            }
            EXPECT_THROW(DatabaseSnapshot::migrate(*pool, failingOne), MigrationError);
        }
        // When v5 fails, for example, v2 to v4 have gone through before it, so undoing the failing
        // step alone would not be enough: the file must equal the copy taken before v2.
        EXPECT_EQ(contents(path), contents(DatabaseSnapshot::copyPath(path)));

        // Runs v2 to v6 again with the real migrations, over a tree that may already hold the
        // bodies from the first attempt. No body may count as unexported because its file is
        // already there.
        MailDatabase database(path, tree);
        EXPECT_EQ(database.unexportedBodies(), 0);
        EXPECT_THAT(
            column<std::string>(database.writer(), "SELECT identity FROM message ORDER BY id"),
            ::testing::ElementsAre("mid:<m1>", "mid:<m2>", "mid:<m2>#12", "mid:<m1>", "uid:Work:8:30"));
        EXPECT_EQ(column<std::int64_t>(database.writer(), "SELECT COUNT(*) FROM placement").front(), 6);
        auto inbox = tree.fileURL({{"a@example.com", "INBOX"}, 10}, false);
        EXPECT_EQ(contents(inbox), "body of m1");
        // The two placements of m1 must still share one file after the repeat, even if the first
        // attempt had already linked them.
        EXPECT_EQ(MailTree::fileNumber(inbox),
                  MailTree::fileNumber(tree.fileURL({{"a@example.com", "[Gmail]/All Mail"}, 20}, false)));
        // Neither attempt may leave a file waiting in the account's .incoming directory.
        EXPECT_TRUE(
            MailTree::names(tree.root() / MailTree::accountDirectoryName("a@example.com") / ".incoming")
                .empty());
    }
}

TEST_F(SchemaMigrationTest, AFailedPutBackSaysSo) {
    auto pool = DatabasePool::open(databasePath());
    Migrator migrator;
    migrator.registerMigration("v1", [&](Connection& connection) {
        connection.execute("CREATE TABLE t (x INTEGER)");
        // Takes the copy away while the migration runs, so there is nothing to put back when it
        // then throws.
        fs::remove(copyPath());
        throw DatabaseError(1, "forced");
    });
    try {
        DatabaseSnapshot::migrate(*pool, migrator);
        FAIL() << "the update succeeded";
    } catch (const MigrationError& error) {
        // Differs from the message of a successful put-back only in "or put back" instead of "and
        // put back", so the whole text is compared.
        EXPECT_EQ(error.userMessage(),
                  "tolmo could not update its database or put back the copy taken before the update. "
                  "The copy is at " +
                      copyPath().string() + ".");
        // The reason stays the migration's own error, with the failed put-back reported
        // separately.
        EXPECT_THAT(error.reason(), ::testing::HasSubstr("forced"));
        EXPECT_TRUE(error.restoreFailure());
    }
    // Nothing may be read or written through this pool afterwards, so even an empty read has to
    // throw.
    EXPECT_THROW(pool->readNow([](Connection&) {}), DatabaseError); // closed
}

TEST(SchemaInMemoryTest, V3WithoutATreeRefusesStoredBodiesButNotAnEmptyTable) {
    for (bool withBody : {false, true}) {
        auto pool = DatabasePool::inMemory();
        Migrator older;
        // Stops at v1 because the messageBody table must still exist for the stored body to go in.
        older.registerMigration("v1", MailMigrations::v1);
        older.migrate(*pool);
        if (withBody)
            pool->writeNow([](Connection& connection) {
                connection.executeScript(R"(
                    INSERT INTO account (id, address, kind, imapHost, imapPort, createdAt) VALUES (1, 'a@example.com', 'gmail', 'h', 993, 0);
                    INSERT INTO folder (id, accountID, path, name, isSelectable) VALUES (1, 1, 'INBOX', 'INBOX', 1);
                    INSERT INTO message (id, folderID, uid, identity, subject, senderAddress, recipients, copyRecipients,
                                         sentAt, size, isSeen, isFlagged, isAnswered) VALUES (1, 1, 1, 'gm:1', 's', 'x', '', '', 0, 1, 0, 0, 0);
                    INSERT INTO messageBody (messageID, raw, fetchedAt) VALUES (1, X'41', 0);
                )");
            });
        Migrator all;
        // Registers v1 again, which is skipped as already applied, so the run goes on from v2. The
        // null stands for having no exporter, hence nowhere to put a body.
        MailMigrations::registerAll(all, nullptr);
        if (!withBody) {
            // An empty messageBody table needs no tree, so v3 has to pass and the later migrations
            // with it.
            EXPECT_NO_THROW(all.migrate(*pool));
            continue;
        }
        try {
            all.migrate(*pool);
            // Unlike FAIL, this records the failure without leaving the test, so the checks after
            // the loop still run.
            ADD_FAILURE() << "v3 ran without a tree";
        } catch (const DatabaseError& error) {
            // The refusal must come from v3 itself and say why, rather than let the body vanish
            // along with its table.
            EXPECT_EQ(error.message(), "v3 has no tree to write the stored bodies into");
        }
    }
    // A new in-memory database has no bodies either, so it must come all the way up to the same
    // ten tables as a file.
    auto database = MailDatabase::inMemory();
    EXPECT_EQ(tables(database->writer()).size(), 10u);
    EXPECT_EQ(database->unexportedBodies(), 0);
}

} // namespace
