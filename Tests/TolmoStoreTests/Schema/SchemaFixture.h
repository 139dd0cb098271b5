#pragma once

#include "TolmoStore/Database/DatabasePool.h"
#include "TolmoStore/Database/Migrator.h"
#include "TolmoStore/Schema/MailMigrations.h"

#include <filesystem>
#include <string>
#include <vector>

namespace tolmo::testing {

// A database file at an older schema, made by the older migrations themselves, with rows of that schema.
struct SchemaFixture {
    // Runs the first `versions` migrations ("v1" ...) on a new file at `path` and closes it after `fill`.
    template <typename Fill> static void build(const std::filesystem::path& path, int versions, Fill fill) {
        auto pool = DatabasePool::open(path);
        Migrator migrator;
        if (versions >= 1)
            migrator.registerMigration("v1", MailMigrations::v1);
        if (versions >= 2)
            migrator.registerMigration("v2", MailMigrations::v2);
        if (versions >= 3)
            migrator.registerMigration("v3", [](Connection& c) { MailMigrations::v3(c, nullptr); });
        if (versions >= 4)
            migrator.registerMigration("v4", MailMigrations::v4);
        if (versions >= 5)
            migrator.registerMigration("v5", MailMigrations::v5);
        migrator.migrate(*pool);
        pool->writeOutsideTransactionNow([&](Connection& connection) {
            connection.execute("PRAGMA foreign_keys = OFF"); // fixtures may hold what a check must catch
            connection.execute("BEGIN IMMEDIATE");
            fill(connection);
            connection.execute("COMMIT");
            connection.execute("PRAGMA foreign_keys = ON");
        });
        pool->close();
    }

    // Accounts a@ (folders INBOX, Work, [Gmail], [Gmail]/All Mail) and b@ (INBOX); one message held in INBOX
    // and All Mail whose body only the later copy has, a duplicate within INBOX, the same Message-ID in b@'s
    // INBOX with a body of its own, and a message without an id or a body.
    static void legacyMail(Connection& connection) {
        connection.executeScript(R"(
            INSERT INTO account (id, address, kind, imapHost, imapPort, createdAt) VALUES
                (1, 'a@example.com', 'gmail', 'imap.gmail.com', 993, 100.5),
                (2, 'b@example.com', 'imap', 'mail.example.com', 143, 200.0);
            INSERT INTO folder (id, accountID, path, name, delimiter, role, isSelectable, uidValidity, syncedAt) VALUES
                (1, 1, 'INBOX', 'INBOX', '/', 'inbox', 1, 7, NULL),
                (2, 1, 'Work', 'Work', '/', NULL, 1, 8, 50.0),
                (3, 1, '[Gmail]', '[Gmail]', '/', NULL, 0, NULL, NULL),
                (4, 1, '[Gmail]/All Mail', 'All Mail', '/', 'allMail', 1, 9, NULL),
                (5, 2, 'INBOX', 'INBOX', '.', 'inbox', 1, 3, NULL);
        )");
        struct Legacy {
            int id, folderID, uid;
            const char* identity;
            const char* preview;
        };
        for (auto m : std::vector<Legacy>{{1, 1, 10, "mid:<m1>", nullptr},
                                          {2, 4, 20, "mid:<m1>", "first preview"},
                                          {3, 1, 11, "mid:<m2>", "p2"},
                                          {4, 1, 12, "mid:<m2>", "p2 again"},
                                          {5, 5, 10, "mid:<m1>", nullptr},
                                          {6, 2, 30, "uid:Work:8:30", nullptr}})
            connection.execute("INSERT INTO message (id, folderID, uid, identity, threadID, messageIDHeader, "
                               "\"references\", subject,"
                               " senderName, senderAddress, recipients, copyRecipients, sentAt, size, "
                               "isSeen, isFlagged, isAnswered,"
                               " preview) VALUES (?, ?, ?, ?, 77, 'hdr', 'refs', ?, 'Ann', "
                               "'ann@example.com', 'to@example.com', '',"
                               " 1000.25, 321, 1, 0, 1, ?)",
                               m.id, m.folderID, m.uid, m.identity,
                               std::string("subject ") + std::to_string(m.id),
                               m.preview ? std::optional<std::string>(m.preview) : std::nullopt);
        connection.executeScript(R"(
            INSERT INTO messageBody (messageID, raw, fetchedAt) VALUES (2, CAST('body of m1' AS BLOB), 1.0),
                                                                       (5, CAST('body of b' AS BLOB), 2.0);
        )");
    }

    static void googleData(Connection& connection) {
        connection.executeScript(R"(
            INSERT INTO calendar (id, accountID, googleID, name, colour, isPrimary, isShown, syncToken) VALUES
                (1, 1, 'primary', 'Ann', '#112233', 1, 1, 'token');
            INSERT INTO event (id, calendarID, googleID, iCalUID, title, location, startsAt, endsAt, isAllDay, ownResponse)
                VALUES (1, 1, 'e1', 'uid1@google.com', 'Lunch', NULL, 10.0, 20.0, 0, 'accepted');
            INSERT INTO taskList (id, accountID, googleID, name) VALUES (1, 1, 'list', 'Errands');
            INSERT INTO task (id, taskListID, googleID, title, notes, isCompleted, dueAt, position) VALUES
                (1, 1, 't1', 'Milk', NULL, 0, NULL, '0001');
        )");
    }
};

} // namespace tolmo::testing
