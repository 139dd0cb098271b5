// When the store's changes reach the disk: files and directories flushed once per batch before the commit,
// replaced names removed only after it, the database's log synced at every commit.
#include "MailStore/MailStoreFixture.h"

#include <gmock/gmock.h>
#include <mutex>
#include <set>
#include <sqlite3.h>

using namespace tolmo;
using namespace tolmo::testing;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Records the calls that make names durable or remove them, each with what a second connection to the
// database then sees as committed.
class RecordingCalls : public FileCalls {
public:
    // One recorded call, with the database as it stood just before the real file operation ran,
    // since each override notes first and forwards afterwards.
    struct Call {
        std::string what;
        std::filesystem::path path;
        // Stays 1 for the calls on a single path, through the default argument of note().
        std::size_t count = 0;  // of the paths flushed together
        // Holds -1 when the count query gave no row, so a failed probe cannot pass for an empty
        // table.
        std::int64_t committed; // the placements a reader sees at that moment
        bool writerBusy;        // a write transaction is open
    };

    explicit RecordingCalls(std::filesystem::path database) : database_(std::move(database)) {}
    // Closing a null connection does nothing in SQLite, which covers a recorder that noted no
    // call.
    ~RecordingCalls() override { sqlite3_close(reader_); }

    // Returns copies in the order they were recorded, so a later clear() leaves a result the test
    // still holds intact.
    std::vector<Call> calls(const std::string& what) const {
        std::lock_guard lock(mutex_);
        std::vector<Call> found;
        for (const auto& call : calls_)
            if (call.what == what)
                found.push_back(call);
        return found;
    }
    // Drops the records but keeps the reader connection, so a test can seed and act several times
    // and look at the last step alone.
    void clear() {
        std::lock_guard lock(mutex_);
        calls_.clear();
    }

    void flushFiles(const std::vector<std::filesystem::path>& paths) const override {
        // front() on an empty vector is undefined, so an empty batch is recorded with an empty
        // path and a count of 0.
        note("flushFiles", paths.empty() ? std::filesystem::path() : paths.front(), paths.size());
        FileCalls::flushFiles(paths);
    }
    // Recorded under the same name as flushing by path, so a test counts batch flushes whichever
    // of the two forms the store uses.
    void flushOpenFiles(const std::vector<int>& files, const std::filesystem::path& path) const override {
        note("flushFiles", path, files.size());
        FileCalls::flushOpenFiles(files, path);
    }
    void flushFile(int file, const std::filesystem::path& path) const override {
        note("flushFile", path);
        FileCalls::flushFile(file, path);
    }
    void linkUnnamedFile(int file, const std::filesystem::path& link) const override {
        note("linkUnnamedFile", link);
        FileCalls::linkUnnamedFile(file, link);
    }
    void hardLink(const std::filesystem::path& existing, const std::filesystem::path& link) const override {
        note("hardLink", link);
        FileCalls::hardLink(existing, link);
    }
    // The sequence of all recorded names, for tests that check which step came before which.
    std::vector<std::string> order() const {
        std::lock_guard lock(mutex_);
        std::vector<std::string> names;
        for (const auto& call : calls_)
            names.push_back(call.what);
        return names;
    }
    void flushDirectory(const std::filesystem::path& path) const override {
        note("flushDirectory", path);
        FileCalls::flushDirectory(path);
    }
    void unlinkIfPresent(const std::filesystem::path& path) const override {
        // A name that does not parse as a UID and state, such as a temporary file's, is removed
        // without a record; otherwise it would show up among the message files the tests count.
        if (MailTree::uidAndState(path.filename().string()))
            note("unlink", path);
        FileCalls::unlinkIfPresent(path);
    }
    std::vector<std::string> entryNames(const std::filesystem::path& directory) const override {
        note("entryNames", directory);
        return FileCalls::entryNames(directory);
    }

private:
    // The lock is held from the probe to the push_back, so calls from several threads share one
    // reader and each record keeps the state that was read for it. The method is const because the
    // overrides are, which is why the members it changes are mutable.
    void note(const char* what, const std::filesystem::path& path, std::size_t count = 1) const {
        std::lock_guard lock(mutex_);
        if (!reader_) {
            // Opened for writing because BEGIN IMMEDIATE below has to ask for the write lock.
            // Without SQLITE_OPEN_CREATE a missing database file is not created by the probe.
            sqlite3_open_v2(database_.c_str(), &reader_, SQLITE_OPEN_READWRITE, nullptr);
            // The open transaction may belong to the very caller that waits for this method to
            // return, so waiting for the lock could not help.
            sqlite3_busy_timeout(reader_, 0);
        }
        std::int64_t committed = -1;
        sqlite3_stmt* count_ = nullptr;
        // A separate connection does not see another connection's uncommitted rows, so this count
        // changes only once the store's transaction has committed.
        if (sqlite3_prepare_v2(reader_, "SELECT COUNT(*) FROM placement", -1, &count_, nullptr) ==
                SQLITE_OK &&
            sqlite3_step(count_) == SQLITE_ROW)
            committed = sqlite3_column_int64(count_, 0);
        // Ends the read before the lock is probed on the same connection. Finalizing a null
        // statement, left by a failed prepare, does nothing.
        sqlite3_finalize(count_);
        // BEGIN IMMEDIATE is refused at once while another connection holds the write lock.
        const bool busy = sqlite3_exec(reader_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK;
        // A lock that was obtained must be given back at once, or the store's next write would
        // find the database locked by its own observer.
        if (!busy)
            sqlite3_exec(reader_, "ROLLBACK", nullptr, nullptr, nullptr);
        calls_.push_back({what, path, count, committed, busy});
    }

    std::filesystem::path database_;
    // Null until the first call is noted.
    mutable sqlite3* reader_ = nullptr;
    mutable std::mutex mutex_;
    mutable std::vector<Call> calls_;
};

// Two stores over one database and one root: the inherited one seeds rows and files unseen, the
// recorded one makes the changes under test. The members are initialised in the order written, and
// each folder needs the account before it.
struct MailStoreDurabilityTest : ::testing::Test, MailStoreFixture {
    std::int64_t account = addAccount();
    std::int64_t inbox = addFolder(account, "INBOX");
    std::int64_t archive = addFolder(account, "Archive");
    RecordingCalls calls{directory.path() / "mail.sqlite"};
    // Declared after the recorder its tree is given, so it is destroyed before it.
    MailStore recorded{*database, MailTree(root, calls)};

    // Opened through the unrecorded store, so each test starts with an empty list of calls.
    MailStoreDurabilityTest() {
        run(store.open(inbox, 1));
        run(store.open(archive, 1));
    }
};

// A power cut leaves a streamed message's copies with all their bytes or without the new file: its bytes
// reach the disk before it has a name, and its names before the rows that say it is whole.
TEST_F(MailStoreDurabilityTest, AStreamedMessageIsFlushedBeforeItIsNamedAndItsRowsCommit) {
    insert(inbox, {incoming(1, "mid:a", 0, "Subject: a\r\n\r\n")});
    // The same identity makes this a second copy of the message in the inbox, so the steps done
    // per copy appear twice below.
    insert(archive, {incoming(2, "mid:a")});
    IncomingMessageFile incoming(recorded.tree());
    incoming.append(bytes("Subject: a\r\n\r\nwhole"));
    // Appending may already have touched the disk; what counts is the order inside storeMessage.
    calls.clear();

    run(recorded.storeMessage(incoming, "whole", false, messageID("mid:a")));

    // The flushed bytes get one first name, then a hard link for each of the two copies. Both
    // directories are flushed before either old header block goes.
    EXPECT_THAT(calls.order(), ElementsAre("flushFile", "linkUnnamedFile", "hardLink", "hardLink",
                                           "flushDirectory", "flushDirectory", "unlink", "unlink"));
    for (const char* step : {"flushFile", "linkUnnamedFile", "hardLink", "flushDirectory"})
        for (const auto& call : calls.calls(step))
            EXPECT_TRUE(call.writerBusy) << step << " outside the store's transaction";
    // A free write lock at the moment of removal shows that the transaction had ended.
    for (const auto& call : calls.calls("unlink"))
        EXPECT_FALSE(call.writerBusy) << call.path << ": a header block removed before the commit";
    EXPECT_EQ(messageWithIdentity("mid:a")->byteState, ByteState::full);
}

TEST_F(MailStoreDurabilityTest, AnArrivingBatchIsFlushedOnceBeforeItsRowsCommit) {
    run(recorded.insert({incoming(1, "mid:a", 0, "Subject: a\r\n\r\n"),
                         incoming(2, "mid:b", 0, "Subject: b\r\n\r\n"),
                         incoming(3, "mid:c", 0, "Subject: c\r\n\r\n")},
                        inbox, nullptr));

    const auto files = calls.calls("flushFiles");
    ASSERT_EQ(files.size(), 1u) << "one wait for the disk per batch";
    EXPECT_EQ(files.front().count, 3u);
    // The blocks are written beside the rows, but each is named only once it is on the disk.
    EXPECT_THAT(calls.order(), ElementsAre("flushFiles", "linkUnnamedFile", "linkUnnamedFile",
                                           "linkUnnamedFile", "flushDirectory"));
    const auto directories = calls.calls("flushDirectory");
    std::vector<std::filesystem::path> flushed;
    for (const auto& call : directories) {
        flushed.push_back(call.path);
        // The database held no placement before this batch, so a count of 0 means its three rows
        // were still uncommitted.
        EXPECT_EQ(call.committed, 0) << call.path << " flushed after the rows committed";
    }
    EXPECT_THAT(flushed, ElementsAre(tree.url(placeOf(inbox, 1).folder))) << "each changed directory once";
    EXPECT_EQ(placements(inbox).size(), 3u);
}

TEST_F(MailStoreDurabilityTest, WholeMessagesStoredTogetherShareOneFlush) {
    const auto nowhere = addFolder(account, "Nowhere");
    // A folder without a directory has no place in the tree, so its message can get no file.
    execute("UPDATE folder SET directory = NULL WHERE path = 'Nowhere'");
    insert(inbox, {incoming(1, "mid:a", 0, "Subject: a\r\n\r\n"), incoming(2, "mid:b")});
    insert(archive, {incoming(3, "mid:a")});
    insert(nowhere, {incoming(4, "mid:c")});

    run(recorded.storeMessages({{bytes("whole a"), "a", true, messageID("mid:a")},
                                {bytes("whole b"), "b", false, messageID("mid:b")},
                                {bytes("whole c"), "c", false, messageID("mid:c")}}));

    const auto files = calls.calls("flushFiles");
    ASSERT_EQ(files.size(), 1u);
    // Three messages are stored, but mid:c has no place, and the two copies of mid:a share one
    // file: two files to flush.
    EXPECT_EQ(files.front().count, 2u) << "no file for a message with no place in the tree";
    EXPECT_EQ(run(store.rawMessage(messageID("mid:a"))), bytes("whole a"));
    // Equal file numbers show that both copies are hard links to the same file.
    EXPECT_EQ(MailTree::fileNumber(fileOf(inbox, 1)), MailTree::fileNumber(fileOf(archive, 3)));
    EXPECT_EQ(run(store.rawMessage(messageID("mid:b"))), bytes("whole b"));
    EXPECT_EQ(messageWithIdentity("mid:a")->preview, "a");
    EXPECT_EQ(messageWithIdentity("mid:a")->hasAttachments, true);
    EXPECT_EQ(messageWithIdentity("mid:c")->byteState, ByteState::none);
    EXPECT_FALSE(std::filesystem::exists(fileOf(inbox, 1, true)));
}

TEST_F(MailStoreDurabilityTest, ReplacedFilesAreRemovedOnlyOnceTheRowsThatNeededThemCommitted) {
    insert(inbox,
           {incoming(1, "mid:a", 0, "Subject: a\r\n\r\n"), incoming(2, "mid:b", 0, "Subject: b\r\n\r\n"),
            incoming(3, "mid:c", 0, "Subject: c\r\n\r\n")});
    // Three rows are inserted, and the move keeps that number, as it takes one copy from the inbox
    // and puts one in the archive.
    const std::int64_t before = 3;

    run(recorded.completeMove(1, false, inbox, archive, 11, false));
    // A set, as neither repeats nor the order of removal matter; it sorts the names for the
    // comparison below.
    std::set<std::string> moved;
    for (const auto& call : calls.calls("unlink")) {
        EXPECT_FALSE(call.writerBusy) << call.path << " removed inside the move";
        if (call.path.parent_path() == tree.url(placeOf(inbox, 1).folder))
            moved.insert(call.path.filename().string());
    }
    // The copy had just a header block, yet both names are asked for, because the recorder notes
    // the request whether or not the file exists.
    EXPECT_THAT(moved, ElementsAre("1.eml", "1.partial.eml")) << "both names of the source copy";
    EXPECT_EQ(stateOf(archive, 11), ByteState::headers);

    calls.clear();
    run(recorded.removePlacements({2}, inbox));
    run(recorded.storeMessage(bytes("Subject: c\r\n\r\nwhole"), "", false, messageID("mid:c")));
    const auto removed = calls.calls("unlink");
    ASSERT_FALSE(removed.empty());
    for (const auto& call : removed)
        EXPECT_FALSE(call.writerBusy) << call.path << " removed before its change committed";
    // The first removal belongs to removePlacements, so a reader must already see 3 - 1 = 2 rows;
    // storing the whole of mid:c changes no placement count.
    EXPECT_EQ(removed.front().committed, before - 1) << "the pruned copy's row is gone first";
    EXPECT_EQ(stateOf(inbox, 3), ByteState::full);
    EXPECT_FALSE(std::filesystem::exists(fileOf(inbox, 3, true)));
}

// A name removed after its commit is in no directory flush of that transaction: the next one flushes its
// directory, so a power cut after it cannot bring back the whole file of a pruned message.
TEST_F(MailStoreDurabilityTest, ARemovalAfterACommitIsMadeDurableAtTheNextFlush) {
    insert(inbox, {incoming(1, "mid:a", 0, "Subject: a\r\n\r\n")});
    // Makes the copy whole without a record, so the single unlink seen later is that of the pruned
    // whole file.
    run(store.storeMessage(bytes("Subject: a\r\n\r\nwhole"), "", false, messageID("mid:a")));
    const auto folderDirectory = tree.url(placeOf(inbox, 1).folder);

    run(recorded.replaceWithHeaderBlock(bytes("Subject: a\r\n\r\n"), messageID("mid:a")));
    const auto unlinked = calls.calls("unlink");
    ASSERT_EQ(unlinked.size(), 1u);
    EXPECT_EQ(unlinked.front().path, fileOf(inbox, 1));
    calls.clear();

    // The new message goes to the archive, so a flush of the inbox directory can come only from
    // the removal left over by the previous change.
    run(recorded.insert({incoming(6, "mid:c", 0, "Subject: c\r\n\r\n")}, archive, nullptr));
    std::set<std::filesystem::path> flushed;
    for (const auto& call : calls.calls("flushDirectory")) {
        EXPECT_TRUE(call.writerBusy) << call.path << " flushed outside the transaction";
        flushed.insert(call.path);
    }
    EXPECT_TRUE(flushed.contains(folderDirectory)) << "the pruned file's directory";
    calls.clear();

    // A third transaction checks that the remembered directory was forgotten once it had been
    // flushed.
    run(recorded.insert({incoming(7, "mid:d", 0, "Subject: d\r\n\r\n")}, archive, nullptr));
    for (const auto& call : calls.calls("flushDirectory"))
        EXPECT_NE(call.path, folderDirectory) << "flushed once is enough";
}

TEST_F(MailStoreDurabilityTest, TheStartSweepReadsEachFolderWithoutHoldingTheWriter) {
    insert(inbox,
           {incoming(1, "mid:a", 0, "Subject: a\r\n\r\n"), incoming(2, "mid:b", 0, "Subject: b\r\n\r\n")});
    insert(archive, {incoming(5, "mid:c", 0, "Subject: c\r\n\r\n")});
    // Whole files put in place without the store knowing: the rows still say that these messages
    // have a header block alone.
    writeFile(fileOf(inbox, 1), "whole a");
    writeFile(fileOf(archive, 5), "whole c");
    writeFile(tree.accountURL("me@x.org") / MailTree::stagingName / "cut.tmp", "half");

    run(recorded.sweepAtStart(account));

    const auto reads = calls.calls("entryNames");
    // One listing for each of the two folders at least; other directories may be listed too.
    ASSERT_GE(reads.size(), 2u);
    for (const auto& call : reads)
        EXPECT_FALSE(call.writerBusy) << call.path;
    EXPECT_EQ(stateOf(inbox, 1), ByteState::full);
    EXPECT_FALSE(std::filesystem::exists(fileOf(inbox, 1, true)));
    // No whole file was written for this copy, so its header block is all it has and must survive
    // the sweep.
    EXPECT_TRUE(std::filesystem::exists(fileOf(inbox, 2, true)));
    EXPECT_FALSE(std::filesystem::exists(fileOf(archive, 5, true)));
    EXPECT_THAT(MailTree::names(tree.accountURL("me@x.org") / MailTree::stagingName), IsEmpty());
}

TEST_F(MailStoreDurabilityTest, EveryCommitSyncsTheDatabaseLog) {
    // The setting belongs to a connection, so it is read on the writer itself. In WAL mode 2 syncs
    // the log at each commit, while 1 leaves that to checkpoints.
    EXPECT_EQ(database->writer().writeNow(
                  [](Connection& db) { return db.fetchValue<std::int64_t>("PRAGMA synchronous"); }),
              2)
        << "FULL";
}

} // namespace
