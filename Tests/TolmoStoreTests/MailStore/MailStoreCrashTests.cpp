// The store cut short at every step of the tree, as by a power cut, then opened again as the program starts:
// every committed row keeps its file, and the same change made again converges.
#include "MailStore/HeaderReading.h"
#include "MailStore/MailStoreFixture.h"
#include "Tree/CrashingFileCalls.h"

#include <gmock/gmock.h>

using namespace tolmo;
using namespace tolmo::testing;

namespace {

// An account with "Work" (a child "Work/Old") holding copies with files, and an empty "Job" (no row) left on
// disk by some earlier cut.
struct RenamedFolders : MailStoreFixture {
    std::int64_t account = addAccount();
    std::vector<std::int64_t> folders = addFolders(account, {"INBOX", "Work", "Work/Old"});
    std::int64_t inbox = folders[0], work = folders[1], old = folders[2];

    RenamedFolders() {
        for (auto id : folders)
            run(store.open(id, 7));
        insert(work, {incoming(1, "mid:a", 0, "Subject: a\r\n\r\n"), incoming(2, "mid:b")});
        run(store.storeMessage(bytes("Subject: a\r\n\r\nwhole"), "", false, messageID("mid:a")));
        insert(old, {incoming(3, "mid:c", 0, "Subject: c\r\n\r\n")});
        insert(inbox, {incoming(4, "mid:a")});
    }

    // Closes the database and opens it again over the tree, as the program starts, with the start sweep.
    void reopen() {
        database.reset();
        database = std::make_unique<MailDatabase>(directory.path() / "mail.sqlite", tree);
        store = MailStore(*database, tree);
        run(store.sweepAtStart(account));
    }

    // What a reader is to trust: each folder's path with its marker's, and every copy's file against its row.
    void expectRowsAndTreeAgree(const std::string& when) const {
        for (const auto& folder : run(store.folders(account))) {
            const auto marker = tree.marker({"me@x.org", *folder.directory});
            ASSERT_TRUE(marker) << when << ": " << folder.path;
            EXPECT_EQ(marker->path, folder.path) << when;
            EXPECT_EQ(marker->uidValidity, folder.uidValidity) << when;
        }
        for (const auto& message : messages())
            for (const auto& file : database->writer().readNow(
                     [&](Connection& db) { return MailStore::placedFiles(*message.id, db); }))
                EXPECT_EQ(tree.state(file.file), message.byteState)
                    << when << ": " << file.file.folder.directory << "/" << file.file.uid;
    }
};

TEST(MailStoreCrashTest, AFolderRenameCutAtAnyStepConvergesWhenMadeAgain) {
    bool crashed = true;
    for (int steps = 0; crashed; ++steps) {
        const std::string when = "cut after " + std::to_string(steps) + " steps";
        RenamedFolders s;
        const CrashingFileCalls calls(steps);
        try {
            s.run(MailStore(*s.database, MailTree(s.root, calls)).renameFolder(s.work, "Job", "Job"));
        } catch (const std::filesystem::filesystem_error&) {
        }
        crashed = calls.crashed();

        s.reopen();
        const auto path = s.folderRow(s.work)->path;
        EXPECT_THAT(path, ::testing::AnyOf("Work", "Job")) << when;
        EXPECT_EQ(s.folderRow(s.old)->path, path + "/Old") << when;
        s.expectRowsAndTreeAgree(when + ", at the start");

        s.run(s.store.renameFolder(s.work, "Job", "Job"));
        EXPECT_EQ(s.folderRow(s.work)->directory, "Job") << when;
        EXPECT_EQ(s.folderRow(s.old)->directory, "Job/Old") << when;
        s.expectRowsAndTreeAgree(when + ", made again");
        s.run(s.store.rebuildAccount(s.account, &readHeaderFields));
        std::map<std::string, std::size_t> copies;
        for (const auto& folder : s.run(s.store.folders(s.account)))
            copies[folder.path] = s.placements(*folder.id).size();
        EXPECT_EQ(copies, (std::map<std::string, std::size_t>{{"INBOX", 1}, {"Job", 1}, {"Job/Old", 1}}))
            << when << ": rebuilt";
    }
}

TEST(MailStoreCrashTest, AFolderSweepPutsBackADirectoryACutMoveTookAway) {
    RenamedFolders s;
    // Moved, its marker unchanged, and the rows never committed.
    std::filesystem::rename(s.tree.url(s.folder("Work")), s.tree.url(s.folder("Job")));

    s.run(s.store.sweep(s.work, {1, 2}, &readHeaderFields));

    EXPECT_FALSE(s.tree.exists(s.folder("Job")));
    EXPECT_EQ(s.stateOf(s.work, 1), ByteState::full);
    EXPECT_EQ(s.stateOf(s.old, 3), ByteState::headers);
    EXPECT_EQ(s.messageWithIdentity("mid:a")->byteState, ByteState::full) << "not settled down to nothing";
}

TEST(MailStoreCrashTest, ANewFolderNeverTakesOverADirectoryHoldingFiles) {
    RenamedFolders s;
    // Left by a move that never committed and was not yet put back: "Job" holds files but no row has it.
    std::filesystem::create_directories(s.tree.url(s.folder("Job")));
    writeFile(s.tree.url(s.folder("Job")) / "9.eml", "stray");
    s.tree.makeFolder(s.folder("Empty"), {"Empty", std::nullopt}); // left by a folder that never committed

    const auto job = s.addFolder(s.account, "Job");
    const auto empty = s.addFolder(s.account, "Empty");
    s.run(s.store.renameFolder(s.inbox, "Jobs", "Job"));

    EXPECT_EQ(s.folderRow(job)->directory, "Job 2");
    EXPECT_EQ(s.folderRow(empty)->directory, "Empty") << "a directory holding only a marker is taken";
    EXPECT_EQ(s.folderRow(s.inbox)->directory, "Job 3");
    EXPECT_EQ(contents(s.tree.url(s.folder("Job")) / "9.eml"), "stray");
}

} // namespace
