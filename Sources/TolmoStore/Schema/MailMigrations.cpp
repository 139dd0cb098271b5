/*
 * Defines the database schema as six steps, each changing what the earlier ones left. v1 and v2
 * create the mail, calendar and task tables; v3 splits messages from their placements in folders
 * and moves the bodies out; v4 rebuilds the accounts and adds identities; v5 and v6 add one column
 * each. Helpers prepare v3's data while the old tables still exist. registerAll hands the steps to
 * the migrator in order.
 */
#include "TolmoStore/Schema/MailMigrations.h"

#include "TolmoStore/AccountRecord.h"
#include "TolmoStore/Database/Connection.h"
#include "TolmoStore/Database/DatabaseError.h"
#include "TolmoStore/Database/Migrator.h"
#include "TolmoStore/FolderDirectories.h"
#include "TolmoStore/MessageIdentity.h"
#include "TolmoStore/Schema/BodyExport.h"

#include <map>
#include <sqlite3.h>
#include <vector>

namespace tolmo::MailMigrations {

// Here a message row is one copy in one folder: a message lying in two folders has two rows, tied
// together by nothing but an equal identity. Deleting an account takes its folders, their messages
// and the bodies with it through the cascades. The column "references" needs its quotes because
// the word is an SQL keyword.
void v1(Connection& connection) {
    connection.executeScript(R"(
        CREATE TABLE account (
            id INTEGER PRIMARY KEY AUTOINCREMENT,
            address TEXT NOT NULL UNIQUE,
            kind TEXT NOT NULL,
            imapHost TEXT NOT NULL,
            imapPort INTEGER NOT NULL,
            createdAt DOUBLE NOT NULL);
        CREATE TABLE folder (
            id INTEGER PRIMARY KEY AUTOINCREMENT,
            accountID INTEGER NOT NULL REFERENCES account(id) ON DELETE CASCADE,
            path TEXT NOT NULL,
            name TEXT NOT NULL,
            delimiter TEXT,
            role TEXT,
            isSelectable BOOLEAN NOT NULL,
            uidValidity INTEGER,
            syncedAt DOUBLE,
            UNIQUE (accountID, path));
        CREATE INDEX folder_on_accountID ON folder(accountID);
        CREATE TABLE message (
            id INTEGER PRIMARY KEY AUTOINCREMENT,
            folderID INTEGER NOT NULL REFERENCES folder(id) ON DELETE CASCADE,
            uid INTEGER NOT NULL,
            identity TEXT NOT NULL,
            threadID INTEGER,
            messageIDHeader TEXT,
            "references" TEXT,
            subject TEXT NOT NULL,
            senderName TEXT,
            senderAddress TEXT NOT NULL,
            recipients TEXT NOT NULL,
            copyRecipients TEXT NOT NULL,
            sentAt DOUBLE NOT NULL,
            size INTEGER NOT NULL,
            isSeen BOOLEAN NOT NULL,
            isFlagged BOOLEAN NOT NULL,
            isAnswered BOOLEAN NOT NULL,
            preview TEXT,
            UNIQUE (folderID, uid));
        CREATE INDEX message_on_folderID ON message(folderID);
        CREATE INDEX message_on_identity ON message(identity);
        CREATE INDEX message_folder_sentAt ON message(folderID, sentAt);
        CREATE TABLE messageBody (
            messageID INTEGER PRIMARY KEY REFERENCES message(id) ON DELETE CASCADE,
            raw BLOB NOT NULL,
            fetchedAt DOUBLE NOT NULL);
    )");
}

// Calendars and task lists hang off the account, events and tasks off those, so deleting an
// account clears all four tables by cascade. A googleID is unique only within its parent: the same
// event id may occur in two calendars. The index on iCalUID is not unique either, so several
// events may carry one value.
void v2(Connection& connection) {
    connection.executeScript(R"(
        CREATE TABLE calendar (
            id INTEGER PRIMARY KEY AUTOINCREMENT,
            accountID INTEGER NOT NULL REFERENCES account(id) ON DELETE CASCADE,
            googleID TEXT NOT NULL,
            name TEXT NOT NULL,
            colour TEXT NOT NULL,
            isPrimary BOOLEAN NOT NULL,
            isShown BOOLEAN NOT NULL,
            syncToken TEXT,
            UNIQUE (accountID, googleID));
        CREATE INDEX calendar_on_accountID ON calendar(accountID);
        CREATE TABLE event (
            id INTEGER PRIMARY KEY AUTOINCREMENT,
            calendarID INTEGER NOT NULL REFERENCES calendar(id) ON DELETE CASCADE,
            googleID TEXT NOT NULL,
            iCalUID TEXT,
            title TEXT NOT NULL,
            location TEXT,
            startsAt DOUBLE NOT NULL,
            endsAt DOUBLE NOT NULL,
            isAllDay BOOLEAN NOT NULL,
            ownResponse TEXT,
            UNIQUE (calendarID, googleID));
        CREATE INDEX event_on_calendarID ON event(calendarID);
        CREATE INDEX event_on_iCalUID ON event(iCalUID);
        CREATE INDEX event_on_startsAt ON event(startsAt);
        CREATE TABLE taskList (
            id INTEGER PRIMARY KEY AUTOINCREMENT,
            accountID INTEGER NOT NULL REFERENCES account(id) ON DELETE CASCADE,
            googleID TEXT NOT NULL,
            name TEXT NOT NULL,
            UNIQUE (accountID, googleID));
        CREATE INDEX taskList_on_accountID ON taskList(accountID);
        CREATE TABLE task (
            id INTEGER PRIMARY KEY AUTOINCREMENT,
            taskListID INTEGER NOT NULL REFERENCES taskList(id) ON DELETE CASCADE,
            googleID TEXT NOT NULL,
            title TEXT NOT NULL,
            notes TEXT,
            isCompleted BOOLEAN NOT NULL,
            dueAt DOUBLE,
            position TEXT NOT NULL,
            UNIQUE (taskListID, googleID));
        CREATE INDEX task_on_taskListID ON task(taskListID);
    )");
}

namespace {

// Within one folder a message keeps its identity at its lowest UID; later copies become second copies.
void separateSecondCopies(Connection& connection) {
    // Hides tolmo::Row within this function, which is why the lambda below names that type in
    // full.
    struct Row {
        std::int64_t id, folderID, uid;
        std::string identity;
    };
    auto rows = connection.fetchAll("SELECT id, folderID, uid, identity FROM message ORDER BY id",
                                    [](const tolmo::Row& row) {
                                        return Row{row.get<std::int64_t>(0), row.get<std::int64_t>(1),
                                                   row.get<std::int64_t>(2), row.get<std::string>(3)};
                                    });
    // Holds pointers into rows, which must not grow or be reordered from here on.
    std::map<std::int64_t, std::vector<const Row*>> byFolder;
    for (const auto& row : rows)
        byFolder[row.folderID].push_back(&row);
    for (const auto& [folderID, folderRows] : byFolder) {
        // Each folder is resolved by itself, because equal identities in different folders are
        // copies of one message and have to stay equal.
        std::vector<MessageIdentity::Copy> batch;
        std::set<std::int64_t> listed;
        for (const Row* row : folderRows) {
            batch.push_back({row->identity, row->uid});
            listed.insert(row->uid);
        }
        // The result is read by index, so it must line up with batch, and batch with folderRows.
        auto resolved = MessageIdentity::resolve(batch, {}, {}, &listed);
        // Just the rows whose identity changed are written. If a folder lists one identity at UIDs
        // 7 and 12, the row at 7 keeps it and the row at 12 gets the new one.
        for (std::size_t i = 0; i < folderRows.size(); ++i)
            if (resolved[i] != folderRows[i]->identity)
                connection.execute("UPDATE message SET identity = ? WHERE id = ?", resolved[i],
                                   folderRows[i]->id);
    }
}

// Chooses a directory for every folder and returns them by folder id. Nothing is written to the
// database, since the directory column does not exist yet: v3 passes the map to the export first
// and stores it afterwards.
std::map<std::int64_t, std::string> assignDirectories(Connection& connection) {
    struct Row {
        std::int64_t id, accountID;
        FolderDirectories::Folder folder;
    };
    // The fixed order hands the folders of an account to the assignment in the same sequence on
    // every run.
    auto rows = connection.fetchAll("SELECT id, accountID, path, name, delimiter FROM folder ORDER BY id",
                                    [](const tolmo::Row& row) {
                                        return Row{row.get<std::int64_t>(0),
                                                   row.get<std::int64_t>(1),
                                                   {row.get<std::string>(2), row.get<std::string>(3),
                                                    row.get<std::optional<std::string>>(4)}};
                                    });
    std::map<std::int64_t, std::vector<const Row*>> byAccount;
    for (const auto& row : rows)
        byAccount[row.accountID].push_back(&row);
    std::map<std::int64_t, std::string> directories;
    // Paths are unique only within an account, and the assigned names are looked up by path.
    // Taking all accounts together would mix up two folders that are both called "INBOX".
    for (const auto& [accountID, accountRows] : byAccount) {
        std::vector<FolderDirectories::Folder> folders;
        for (const Row* row : accountRows)
            folders.push_back(row->folder);
        auto assigned = FolderDirectories::assign(folders, {});
        // at() throws when a path got no directory, which fails the update instead of storing an
        // empty name.
        for (const Row* row : accountRows)
            directories[row->id] = assigned.at(row->folder.path);
    }
    return directories;
}

} // namespace

// The order matters. Identities are separated first because the export and the new message table
// both group by them. The export runs while messageBody and the old message table are still there,
// and the tables are rebuilt last.
void v3(Connection& connection, BodyExport* exporter) {
    separateSecondCopies(connection);
    auto directories = assignDirectories(connection);
    if (exporter) {
        // Bodies that cannot be written are counted by the exporter and do not stop the update; a
        // failed query or flush throws and does.
        exporter->run(connection, directories);
    } else if (connection.fetchValue<std::int64_t>("SELECT COUNT(*) FROM messageBody").value_or(0) != 0) {
        // Thrown before any table is dropped, as going on would delete the bodies with
        // messageBody. With no bodies stored, a missing exporter does no harm.
        throw DatabaseError(SQLITE_ERROR, "v3 has no tree to write the stored bodies into");
    }
    // These columns have no default, so existing folders hold NULL in them until a value is
    // written.
    connection.executeScript(R"(
        ALTER TABLE folder ADD COLUMN directory TEXT;
        ALTER TABLE folder ADD COLUMN uidNext INTEGER;
        ALTER TABLE folder ADD COLUMN highestModSeq INTEGER;
        ALTER TABLE folder ADD COLUMN serverCount INTEGER;
        ALTER TABLE folder ADD COLUMN serverUnread INTEGER;
    )");
    for (const auto& [folderID, directory] : directories)
        connection.execute("UPDATE folder SET directory = ? WHERE id = ?", directory, folderID);
    // Turns one row per copy into one message per account and identity plus one placement per
    // copy. Say rows 5 and 8 share an identity in two folders of one account. Row 5 has the lowest
    // id and supplies the message's fields; the preview comes from the lowest row that has one, so
    // from 8 if 5 has none. A body on either row makes byteState 'full'. Both rows become
    // placements, with ids 5 and 8 and their own flags, while the message gets a new id. The old
    // tables go last because the inserts read them.
    connection.executeScript(R"(
        ALTER TABLE message RENAME TO legacyMessage;
        CREATE TABLE message (
            id INTEGER PRIMARY KEY AUTOINCREMENT,
            accountID INTEGER NOT NULL REFERENCES account(id) ON DELETE CASCADE,
            identity TEXT NOT NULL,
            threadID INTEGER,
            messageIDHeader TEXT,
            "references" TEXT,
            subject TEXT NOT NULL,
            senderName TEXT,
            senderAddress TEXT NOT NULL,
            recipients TEXT NOT NULL,
            copyRecipients TEXT NOT NULL,
            sentAt DOUBLE NOT NULL,
            size INTEGER NOT NULL,
            hasAttachments BOOLEAN,
            preview TEXT,
            byteState TEXT NOT NULL,
            UNIQUE (accountID, identity));
        CREATE INDEX message_sentAt ON message(sentAt);
        CREATE TABLE placement (
            id INTEGER PRIMARY KEY AUTOINCREMENT,
            messageID INTEGER NOT NULL REFERENCES message(id) ON DELETE CASCADE,
            folderID INTEGER NOT NULL REFERENCES folder(id) ON DELETE CASCADE,
            uid INTEGER NOT NULL,
            isSeen BOOLEAN NOT NULL,
            isFlagged BOOLEAN NOT NULL,
            isAnswered BOOLEAN NOT NULL,
            isLeaving BOOLEAN NOT NULL,
            UNIQUE (folderID, uid));
        CREATE INDEX placement_messageID ON placement(messageID);

        INSERT INTO message (accountID, identity, threadID, messageIDHeader, "references", subject, senderName,
                             senderAddress, recipients, copyRecipients, sentAt, size, hasAttachments, preview,
                             byteState)
        SELECT folder.accountID, first.identity, first.threadID, first.messageIDHeader, first."references",
               first.subject, first.senderName, first.senderAddress, first.recipients, first.copyRecipients,
               first.sentAt, first.size, NULL,
               (SELECT other.preview FROM legacyMessage AS other JOIN folder AS otherFolder ON otherFolder.id = other.folderID
                 WHERE otherFolder.accountID = folder.accountID AND other.identity = first.identity
                   AND other.preview IS NOT NULL
                 ORDER BY other.id LIMIT 1),
               CASE WHEN EXISTS (SELECT 1 FROM legacyMessage AS other
                                   JOIN folder AS otherFolder ON otherFolder.id = other.folderID
                                   JOIN messageBody ON messageBody.messageID = other.id
                                  WHERE otherFolder.accountID = folder.accountID AND other.identity = first.identity)
                    THEN 'full' ELSE 'none' END
          FROM legacyMessage AS first JOIN folder ON folder.id = first.folderID
         WHERE first.id = (SELECT MIN(other.id) FROM legacyMessage AS other
                             JOIN folder AS otherFolder ON otherFolder.id = other.folderID
                            WHERE otherFolder.accountID = folder.accountID AND other.identity = first.identity)
         ORDER BY first.id;

        INSERT INTO placement (id, messageID, folderID, uid, isSeen, isFlagged, isAnswered, isLeaving)
        SELECT legacyMessage.id, message.id, legacyMessage.folderID, legacyMessage.uid, legacyMessage.isSeen,
               legacyMessage.isFlagged, legacyMessage.isAnswered, 0
          FROM legacyMessage
          JOIN folder ON folder.id = legacyMessage.folderID
          JOIN message ON message.accountID = folder.accountID AND message.identity = legacyMessage.identity
         ORDER BY legacyMessage.id;

        DROP TABLE messageBody;
        DROP TABLE legacyMessage;
    )");
}

// SQLite cannot add a NOT NULL column without a default to an existing table, so the account table
// is built anew under another name, filled, and then put in place of the old one.
void v4(Connection& connection) {
    connection.executeScript(R"(
        CREATE TABLE newAccount (
            id INTEGER PRIMARY KEY AUTOINCREMENT,
            address TEXT NOT NULL UNIQUE,
            displayName TEXT,
            kind TEXT NOT NULL,
            imapHost TEXT NOT NULL,
            imapPort INTEGER NOT NULL,
            imapSecurity TEXT NOT NULL,
            smtpHost TEXT NOT NULL,
            smtpPort INTEGER NOT NULL,
            smtpSecurity TEXT NOT NULL,
            createdAt DOUBLE NOT NULL);
    )");
    // Ids are carried over because folders, messages, calendars and task lists refer to them.
    // Every existing account gets the same outgoing server, port 465 and 'tls', and no display
    // name. The host is bound from AccountRecord, so changing that constant also changes what this
    // step writes into databases that have yet to run it.
    connection.execute(R"(
        INSERT INTO newAccount (id, address, displayName, kind, imapHost, imapPort, imapSecurity, smtpHost, smtpPort,
                                smtpSecurity, createdAt)
        SELECT id, address, NULL, kind, imapHost, imapPort, 'tls', ?, 465, 'tls', createdAt FROM account)",
                       AccountRecord::gmailSMTPHost);
    // The old table has to go before its name can be reused; the other tables refer to account by
    // name and so meet the new one. With foreign keys enforced, SQLite deletes a table's rows
    // before dropping it, which would cascade into everything the accounts own, so this step
    // depends on enforcement being off while it runs. Deleting an account later empties
    // defaultSendAccountID but keeps the identity, whereas its identityAccount rows are removed.
    // That table's primary key starts with identityID, hence the separate index for lookups by
    // account.
    connection.executeScript(R"(
        DROP TABLE account;
        ALTER TABLE newAccount RENAME TO account;
        CREATE TABLE identity (
            id INTEGER PRIMARY KEY AUTOINCREMENT,
            address TEXT NOT NULL UNIQUE,
            displayName TEXT,
            defaultSendAccountID INTEGER REFERENCES account(id) ON DELETE SET NULL,
            preferSameAccountForReply BOOLEAN NOT NULL);
        CREATE INDEX identity_on_defaultSendAccountID ON identity(defaultSendAccountID);
        CREATE TABLE identityAccount (
            identityID INTEGER NOT NULL REFERENCES identity(id) ON DELETE CASCADE,
            accountID INTEGER NOT NULL REFERENCES account(id) ON DELETE CASCADE,
            canSend BOOLEAN NOT NULL,
            PRIMARY KEY (identityID, accountID));
        CREATE INDEX identityAccount_on_accountID ON identityAccount(accountID);
    )");
}

// Existing folders get NULL, as the column has no default.
void v5(Connection& connection) {
    connection.execute("ALTER TABLE folder ADD COLUMN mailboxID TEXT");
}

// Applies to the message table v3 created; rows already there get NULL, so readers must allow for
// a missing value.
void v6(Connection& connection) {
    connection.execute("ALTER TABLE message ADD COLUMN arrivedAt DOUBLE");
}

// The order is part of the schema: v3 reads the tables of v1, v4 copies the account table of v1,
// and v6 extends the message table of v3. A new step belongs at the end, under a name of its own.
// The exporter may be null, which v3 accepts only when no bodies are stored.
void registerAll(Migrator& migrator, BodyExport* exporter) {
    migrator.registerMigration("v1", v1);
    migrator.registerMigration("v2", v2);
    // Captures the pointer, not the exporter, so the caller must keep the exporter alive until the
    // migrator has run.
    migrator.registerMigration("v3", [exporter](Connection& connection) { v3(connection, exporter); });
    migrator.registerMigration("v4", v4);
    migrator.registerMigration("v5", v5);
    migrator.registerMigration("v6", v6);
}

} // namespace tolmo::MailMigrations
