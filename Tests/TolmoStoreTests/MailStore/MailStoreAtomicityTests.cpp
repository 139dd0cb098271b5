/*
 * Makes store operations fail partway and checks what remains in the rows and in the file tree.
 * The first test interrupts one SQL statement of an operation, then the next, until the operation
 * runs through; after each failure the rows must equal a dump taken beforehand, and a start sweep
 * must leave no copy holding less than its row claims. Files do not roll back with a transaction,
 * so the test puts a saved tree back between attempts. The second test fails a rename or a link
 * instead, and expects the rows to roll back while files named earlier stay.
 */
#include "MailStore/HeaderReading.h"
#include "MailStore/MailStoreFixture.h"

#include <atomic>
#include <functional>
#include <gmock/gmock.h>
#include <sqlite3.h>

using namespace tolmo;
using namespace tolmo::testing;

namespace {

// Fails the n-th statement a store operation runs on the writer (transaction control not counted) by
// interrupting it from SQLite's progress handler.
class StatementFault {
public:
    // The callbacks are installed from inside a write, so they land on the writer's connection
    // while no other write is using it.
    explicit StatementFault(DatabasePool& pool) {
        pool.writeNow([this](Connection& db) {
            sqlite3_trace_v2(db.handle(), SQLITE_TRACE_STMT, &StatementFault::traced, this);
            // With an interval of 1 SQLite calls the handler as often as it can, so a marked
            // statement is stopped near its start and even a short one does not slip through.
            sqlite3_progress_handler(db.handle(), 1, &StatementFault::progress, this);
        });
    }
    // failAt_ is set last because a non-zero value is what switches the counting on; by then the
    // count and the fired mark are back at their start.
    void arm(int statement) {
        started_ = 0;
        fired_ = false;
        failAt_ = statement;
    }
    // Leaves fired_ as it is, so a test can disarm first and ask afterwards whether the statement
    // was hit.
    void disarm() { failAt_ = 0; }
    bool fired() const { return fired_; }

private:
    static int traced(unsigned, void* context, void*, void* sql) {
        auto* self = static_cast<StatementFault*>(context);
        const std::string_view text(static_cast<const char*>(sql));
        // Text beginning with "--" is what SQLite reports when a trigger starts. That work belongs
        // to a statement already counted, so it is passed over like transaction control.
        for (std::string_view control : {"BEGIN", "COMMIT", "ROLLBACK", "--"})
            if (text.starts_with(control))
                return 0;
        // A trace callback cannot stop a statement, so it leaves a mark for the progress handler.
        // With failAt_ at 3, the first two statements just raise the count and the third sets the
        // mark; while disarmed, the count stands still.
        if (self->failAt_ != 0 && ++self->started_ == self->failAt_)
            self->pending_ = true;
        return 0;
    }
    static int progress(void* context) {
        auto* self = static_cast<StatementFault*>(context);
        // Reads and clears the mark in one step, so one arming interrupts one statement.
        if (!self->pending_.exchange(false))
            return 0;
        self->fired_ = true;
        // Switches the counting off before the store reacts to the error, so whatever runs
        // afterwards is left alone.
        self->failAt_ = 0;
        // A non-zero result makes SQLite abandon the running statement with SQLITE_INTERRUPT.
        return 1;
    }

    // Atomic because the callbacks run on whichever thread executes the write, while the test arms
    // and reads from its own.
    std::atomic<int> failAt_ = 0;
    std::atomic<int> started_ = 0;
    std::atomic<bool> pending_ = false;
    std::atomic<bool> fired_ = false;
};

// The starting state for one operation. Its members are initialised in the order written: the
// folders need the account, and the four ids are picked from the finished folder list.
struct Seeded : MailStoreFixture {
    std::int64_t account = addAccount();
    std::vector<std::int64_t> folders = addFolders(account, {"INBOX", "Work", "Work/Old", "Trash"});
    std::int64_t inbox = folders[0], work = folders[1], old = folders[2], trash = folders[3];
    StatementFault fault{database->writer()};

    // Fills the store so that the operations below have something to change. Messages a and b have
    // copies in two folders, c and d in one, and Trash stays empty as the target of inserts and
    // moves.
    Seeded() {
        run(store.open(inbox, 1));
        insert(inbox,
               {incoming(1, "mid:a"), incoming(2, "mid:b", 0, "Subject: b\r\n\r\n"), incoming(3, "mid:c")});
        // Message a is stored whole while its inbox copy is the one it has; the copy in Work is
        // added afterwards.
        run(store.storeMessage(bytes("Subject: a\r\n\r\nbody"), "body", false, messageID("mid:a")));
        insert(work, {incoming(3, "mid:a", 0, "Subject: a\r\n\r\n"), incoming(4, "mid:b")});
        insert(old, {incoming(5, "mid:d", 0, "Subject: d\r\n\r\n", true)});
        run(store.recordMarks(inbox, 3, 2, std::nullopt, std::nullopt));
        run(store.recordMarks(work, 2, 2, std::nullopt, std::nullopt));
        // The message has no placement, which gives removeOrphans a row to delete. The linked
        // identity gives account removal a further table to deal with.
        execute(
            "INSERT INTO message (accountID, identity, subject, senderAddress, recipients, copyRecipients, "
            "sentAt, size, byteState) VALUES (" +
            std::to_string(account) +
            ", 'mid:orphan', '', '', '', '', 0, "
            "0, 'none'); INSERT INTO identity (id, address, preferSameAccountForReply) VALUES (1, "
            "'me@x.org', 0);"
            "INSERT INTO identityAccount (identityID, accountID, canSend) VALUES (1, " +
            std::to_string(account) + ", 1)");
        // Marks uid 2 in the inbox as leaving, so that clearLeaving has a mark to take away.
        run(store.markLeaving(2, inbox));
    }

    // Every row of the mail tables, as text.
    std::string rows() const {
        return database->writer().readNow([](Connection& db) {
            std::string dump;
            for (const char* table :
                 {"account", "folder", "message", "placement", "identity", "identityAccount"}) {
                dump += std::string(table) + ":\n";
                // The order by rowid is fixed, so two dumps are equal when the rows are, whatever
                // order SQLite would otherwise choose.
                db.fetchAll(std::string("SELECT * FROM ") + table + " ORDER BY rowid", [&](const Row& row) {
                    for (int i = 0; i < row.columnCount(); ++i) {
                        std::visit(
                            [&](const auto& value) {
                                using T = std::decay_t<decltype(value)>;
                                // Text is written in quotes and NULL without, so a missing value
                                // and the string NULL stay different in the dump.
                                if constexpr (std::is_same_v<T, std::nullptr_t>)
                                    dump += "NULL";
                                else if constexpr (std::is_same_v<T, std::string>)
                                    dump += "'" + value + "'";
                                else if constexpr (std::is_same_v<T, Blob>)
                                    dump += "blob";
                                else
                                    dump += std::to_string(value);
                            },
                            row.value(i));
                        // The addition and comparison bind before the conditional: with three
                        // columns, indexes 0 and 1 are followed by a bar and index 2 by a line
                        // end.
                        dump += i + 1 < row.columnCount() ? "|" : "\n";
                    }
                    // The dump grows as a side effect of the callback, so the collected zeros are
                    // not used.
                    return 0;
                });
            }
            return dump;
        });
    }
    // "<folder path>/<uid>" of every copy whose file holds less than its message's row says.
    std::vector<std::string> copiesLackingTheirBytes() const {
        // Looks in one direction: a file with less than its row promises is reported, a file with
        // more is not. A failure after a file was written but before the commit leaves just that
        // second state.
        return database->writer().readNow([this](Connection& db) {
            std::vector<std::string> lacking;
            for (const auto& message : RecordRows::fetchAll<MessageRecord>(db))
                for (const auto& file : MailStore::placedFiles(*message.id, db))
                    if (tree.state(file.file) < message.byteState)
                        lacking.push_back(file.file.folder.directory + "/" + std::to_string(file.file.uid));
            return lacking;
        });
    }
    void saveTree(const std::filesystem::path& to) const {
        std::filesystem::copy(root, to, std::filesystem::copy_options::recursive);
    }
    void restoreTree(const std::filesystem::path& from) const {
        // The old tree goes first, because copying over it would leave behind files that the
        // failed attempt had added.
        std::filesystem::remove_all(root);
        std::filesystem::copy(from, root, std::filesystem::copy_options::recursive);
    }
};

// The operation receives its store as an argument, since the test builds a new Seeded for each
// entry of the table.
struct Operation {
    const char* name;
    std::function<void(Seeded&)> run;
};

// Each writing operation, failed at each of its statements in turn, leaves every row as it was, and every
// row's copy with its file once the start sweep has run.
TEST(MailStoreAtomicityTest, AFailureAfterAnyStatementLeavesTheDatabaseAsItWas) {
    const Operation operations[] = {
        {"addAccount", [](Seeded& s) { s.run(s.store.addAccount(AccountRecord::gmail("new@x.org", 0))); }},
        {"updateAccount",
         [](Seeded& s) {
             // Starts from the stored record, so the address is the one field that differs.
             auto account = *s.run(s.store.account(s.account));
             account.address = "renamed@x.org";
             s.run(s.store.updateAccount(account));
         }},
        {"removeAccount", [](Seeded& s) { s.run(s.store.removeAccount(s.account)); }},
        {"storeFolders",
         [](Seeded& s) {
             s.run(s.store.storeFolders(
                 {FolderRecord(s.account, "INBOX", "Inbox", "/", FolderRole::inbox, true),
                  FolderRecord(s.account, "New", "New", "/", std::nullopt, true),
                  FolderRecord(s.account, "Work/New", "New", "/", std::nullopt, true)},
                 s.account));
         }},
        {"removeFolders",
         [](Seeded& s) {
             s.run(s.store.removeFolders({"INBOX", "Trash"}, s.account));
         }},
        {"renameFolder", [](Seeded& s) { s.run(s.store.renameFolder(s.work, "Job", "Job")); }},
        {"open", [](Seeded& s) { s.run(s.store.open(s.inbox, 2)); }},
        {"markSynced", [](Seeded& s) { s.run(s.store.markSynced(s.inbox, 5)); }},
        {"recordMarks", [](Seeded& s) { s.run(s.store.recordMarks(s.inbox, 7, 1, 9, 9)); }},
        {"insert",
         [](Seeded& s) {
             // Uid 8 is a further copy of a known message, while 9 and 10 are two copies of one
             // new message, so a single call both reuses a message row and creates one.
             s.run(s.store.insert({Seeded::incoming(8, "mid:a"),
                                   Seeded::incoming(9, "mid:new", 0, "Subject: n\r\n\r\n"),
                                   Seeded::incoming(10, "mid:new")},
                                  s.trash, nullptr));
         }},
        {"changeFlags",
         [](Seeded& s) {
             s.run(s.store.changeFlags({{1, {true, false, false}}, {3, {true, true, false}}}, s.inbox));
         }},
        {"updateFlags",
         [](Seeded& s) {
             s.run(s.store.updateFlags({{1, {true, false, false}}, {3, {true, true, false}}}, s.inbox));
         }},
        {"removePlacements",
         [](Seeded& s) {
             s.run(s.store.removePlacements({1, 3}, s.inbox));
         }},
        {"removeOrphans", [](Seeded& s) { s.run(s.store.removeOrphans(s.account)); }},
        {"markLeaving", [](Seeded& s) { s.run(s.store.markLeaving(1, s.inbox)); }},
        {"clearLeaving", [](Seeded& s) { s.run(s.store.clearLeaving(2, s.inbox)); }},
        {"removeLeaving",
         [](Seeded& s) {
             s.run(s.store.removeLeaving({1, 2}, s.inbox));
         }},
        {"completeMove",
         [](Seeded& s) { s.run(s.store.completeMove(1, false, s.inbox, s.trash, 20, true)); }},
        {"recordArrival", [](Seeded& s) { s.run(s.store.recordArrival(s.inbox, false)); }},
        {"storeMessage",
         [](Seeded& s) { s.run(s.store.storeMessage(bytes("whole"), "p", true, s.messageID("mid:b"))); }},
        {"replaceWithHeaderBlock",
         [](Seeded& s) {
             // Message a is the one the seed stored whole, so there is a body to give up.
             s.run(s.store.replaceWithHeaderBlock(bytes("Subject: a\r\n\r\n"), s.messageID("mid:a")));
         }},
        {"sweep",
         [](Seeded& s) {
             // Uid 7 has a file but no row, so the sweep has to read its headers and take it in.
             // The file is written inside the operation because restoring the tree removes it
             // after each failed attempt.
             writeFile(s.fileOf(s.inbox, 7), "Message-ID: <listed@x.org>\r\n\r\nbody");
             s.run(s.store.sweep(s.inbox, {1, 2, 3, 7}, &readHeaderFields));
         }},
        {"rebuildFolder", [](Seeded& s) { s.run(s.store.rebuildFolder(s.inbox, &readHeaderFields)); }},
        {"rebuildAccount", [](Seeded& s) { s.run(s.store.rebuildAccount(s.account, &readHeaderFields)); }},
        {"applyServerPlacements",
         [](Seeded& s) {
             // Uid 2 was inserted as mid:b and is now reported as mid:a, an identity already
             // stored; uids 1 and 3 get identities that the seed does not contain.
             s.run(s.store.applyServerPlacements({{1, {{true, false, false}, "gm:9", 4}},
                                                  {2, {{true, true, false}, "mid:a", std::nullopt}},
                                                  {3, {{false, false, true}, "gm:10", 5}}},
                                                 s.inbox));
         }},
    };
    for (const auto& operation : operations) {
        SCOPED_TRACE(operation.name);
        // A new database and tree for each operation, since the last attempt of the previous one
        // ran to its end and changed its own.
        Seeded seeded;
        const auto before = seeded.rows();
        const auto savedTree = seeded.directory.path() / "saved";
        seeded.saveTree(savedTree);
        int failures = 0;
        // An operation with four counted statements fails on attempts 1 to 4 and runs through on
        // the fifth, which ends the loop. The limit of 100 stops an operation that would go on
        // being hit.
        for (int statement = 1; statement < 100; ++statement) {
            seeded.fault.arm(statement);
            try {
                operation.run(seeded);
            } catch (const std::exception& error) {
                // An exception is expected when the fault fired. Without it the operation failed
                // for a reason of its own, which would otherwise look like a completed run.
                if (!seeded.fault.fired())
                    ADD_FAILURE() << "failed by itself at attempt " << statement << ": " << error.what();
            }
            seeded.fault.disarm();
            // Leaves before the comparison and the restore, because this attempt was not
            // interrupted and its changes are wanted for the last check.
            if (!seeded.fault.fired())
                break;
            ++failures;
            // Compared before the sweep runs, so the rows are seen just as the rollback left them.
            EXPECT_EQ(seeded.rows(), before) << "failed at statement " << statement;
            // The fault is disarmed by now, so the sweep itself is not interrupted. A later failed
            // attempt is compared with the same dump, so the sweep must leave the rows alone too.
            seeded.run(seeded.store.sweepAtStart(seeded.account));
            EXPECT_THAT(seeded.copiesLackingTheirBytes(), ::testing::IsEmpty())
                << "failed at statement " << statement << ", then swept as at a start";
            seeded.restoreTree(savedTree);
        }
        // Without a single hit the loop would end at once and nothing would have been tested.
        EXPECT_GT(failures, 0);
        // Shows that the uninterrupted run really writes; for an operation without effect,
        // unchanged rows after a failure would mean nothing.
        EXPECT_NE(seeded.rows(), before) << "the operation changed nothing when let run";
    }
}

} // namespace

namespace {

// Fails the n-th rename or hard link, the steps that give a marker or a message file its name.
class FailingNaming : public FileCalls {
public:
    // The overridden calls are const, so the counters have to be mutable. They start high enough
    // that nothing fails until a test lowers one.
    mutable int renamesLeft = 1000;
    mutable int linksLeft = 1000;
    void rename(const std::filesystem::path& from, const std::filesystem::path& to) const override {
        // Counts down before comparing: with 1 left, the first rename brings it to 0 and goes
        // through, the second brings it to -1 and fails, and so do later ones.
        if (--renamesLeft < 0)
            throwFileError(EIO, "rename", from, to);
        FileCalls::rename(from, to);
    }
    void hardLink(const std::filesystem::path& existing, const std::filesystem::path& link) const override {
        if (--linksLeft < 0)
            throwFileError(EIO, "link", existing, link);
        FileCalls::hardLink(existing, link);
    }
    // Shares its counter with hardLink, so a test can fail the n-th naming of a file whichever of
    // the two calls is used for it.
    void linkUnnamedFile(int file, const std::filesystem::path& link) const override {
        if (--linksLeft < 0)
            throwFileError(EIO, "link", link);
        FileCalls::linkUnnamedFile(file, link);
    }
};

// Two stores work on the same database: `failing` goes through the counting file calls, while the
// fixture's own store sets things up and checks them undisturbed. The order of the members
// matters, as each refers to the one before it.
struct MailStoreTreeFailureTest : ::testing::Test, MailStoreFixture {
    FailingNaming calls;
    MailTree failingTree{root, calls};
    MailStore failing{*database, failingTree};
    std::int64_t account = addAccount();
};

TEST_F(MailStoreTreeFailureTest, AFailedTreeStepRollsTheRowsBackAndKeepsTheStepsBeforeIt) {
    calls.renamesLeft = 1; // the second folder's marker
    EXPECT_THROW(run(failing.storeFolders({FolderRecord(account, "A", "A", "/", std::nullopt, true),
                                           FolderRecord(account, "B", "B", "/", std::nullopt, true)},
                                          account)),
                 std::filesystem::filesystem_error);
    EXPECT_TRUE(run(store.folders(account)).empty());
    // Folder A has lost its row but kept its directory and marker: the rollback covers the
    // database alone, not steps already taken in the tree.
    EXPECT_TRUE(tree.listing(folder("A")).has_value());

    const auto ids = addFolders(account, {"C", "D"});
    // One message with a copy in each folder, so storing its bytes has to name two files and can
    // fail between them.
    insert(ids[0], {incoming(1, "mid:m", 0, "Subject: m\r\n\r\n")});
    insert(ids[1], {incoming(2, "mid:m")});
    calls.linksLeft = 1; // the second copy's whole file
    EXPECT_THROW(run(failing.storeMessage(bytes("whole"), "p", false, messageID("mid:m"))),
                 std::filesystem::filesystem_error);
    EXPECT_EQ(messages().front().byteState, ByteState::headers);
    EXPECT_EQ(messages().front().preview, std::nullopt);
    // The first file is already whole while the row still says headers: the file is ahead of its
    // row, never behind it. The second copy keeps its header-only file.
    EXPECT_EQ(stateOf(ids[0], 1), ByteState::full);
    EXPECT_EQ(stateOf(ids[1], 2), ByteState::headers);
}

} // namespace
