// The store cut short at every step of the tree, as by a power cut, then opened again as the program starts:
// every committed row keeps its file, and the same change made again converges.
#include "MailStore/HeaderReading.h"
#include "MailStore/MailStoreFixture.h"
#include "Tree/CrashingFileCalls.h"

#include <gmock/gmock.h>
#include <set>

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

    // Closes the database and opens it again over the tree, as the program starts, with the start sweep;
    // `beforeSweep` writes what a task started beside the first pass may write first.
    void reopen(const std::function<void()>& beforeSweep = {}) {
        database.reset();
        database = std::make_unique<MailDatabase>(directory.path() / "mail.sqlite", tree);
        store = MailStore(*database, tree);
        if (beforeSweep)
            beforeSweep();
        run(store.sweepAtStart(account));
    }

    // What a reader is to trust: each folder's path with its marker's, and every copy's file against its row.
    void expectRowsAndTreeAgree(const std::string& when) const {
        const std::string address = run(store.account(account))->address;
        for (const auto& folder : run(store.folders(account))) {
            const auto marker = tree.marker({address, *folder.directory});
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
    // The bytes the fixture stored, read where the rows say they are.
    void expectBytesKept(const std::string& when) const {
        const auto whole = run(store.rawMessage(messageID("mid:a")));
        EXPECT_EQ(whole ? std::string(whole->begin(), whole->end()) : "", "Subject: a\r\n\r\nwhole") << when;
        EXPECT_EQ(contents(fileOf(old, 3, true)), "Subject: c\r\n\r\n") << when;
    }
    // Each folder's directory where its row says, though its marker may wait for the next start.
    void expectDirectoriesWhereTheRowsSay(const std::string& when) const {
        const std::string address = run(store.account(account))->address;
        for (const auto& folder : run(store.folders(account)))
            EXPECT_TRUE(tree.exists({address, *folder.directory})) << when << ": " << folder.path;
    }
    // Every directory below the account's is one a folder row names.
    void expectNoStrayDirectories(const std::string& when) const {
        const std::string address = run(store.account(account))->address;
        std::set<std::string> named, found;
        for (const auto& folder : run(store.folders(account)))
            named.insert(*folder.directory);
        for (const auto& [directory, marker] : tree.directories(address))
            found.insert(directory);
        EXPECT_EQ(found, named) << when;
    }
};

constexpr CrashingFileCalls::After bothEnds[] = {CrashingFileCalls::After::stopped,
                                                 CrashingFileCalls::After::recovering};
std::string describe(CrashingFileCalls::After after, int steps) {
    return std::string(after == CrashingFileCalls::After::stopped ? "cut" : "failed") + " after " +
           std::to_string(steps) + " steps";
}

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

// A rename that fails, by a stop or an I/O error, and is not made again: the folder takes more mail before
// the next start, and no byte of it or of what it held before is lost.
TEST(MailStoreCrashTest, AFolderRenameFailedAtAnyStepLosesNoBytesThroughLaterWrites) {
    for (const auto after : bothEnds) {
        bool failed = true;
        for (int steps = 0; failed; ++steps) {
            const std::string when = describe(after, steps);
            RenamedFolders s;
            const CrashingFileCalls calls(steps, after);
            try {
                s.run(MailStore(*s.database, MailTree(s.root, calls)).renameFolder(s.work, "Job", "Job"));
            } catch (const std::filesystem::filesystem_error&) {
            }
            failed = calls.crashed();
            if (after == CrashingFileCalls::After::recovering) {
                s.expectDirectoriesWhereTheRowsSay(when + ", at once");
                s.expectBytesKept(when + ", at once");
            }

            s.insert(s.work, {s.incoming(8, "mid:later", 0, "Subject: later\r\n\r\n")});
            s.insert(s.old, {s.incoming(9, "mid:later-old", 0, "Subject: later old\r\n\r\n")});
            s.reopen();

            s.expectRowsAndTreeAgree(when + ", at the start");
            s.expectBytesKept(when);
            s.expectNoStrayDirectories(when);
            EXPECT_EQ(s.stateOf(s.work, 8), ByteState::headers) << when;
            EXPECT_EQ(s.stateOf(s.old, 9), ByteState::headers) << when;
        }
    }
}

// An account's address changed, cut short or failed at any step: its directory follows its rows at the next
// start, with every file, and the same change made again goes through.
TEST(MailStoreCrashTest, AnAccountRenameFailedAtAnyStepConvergesAtTheNextStart) {
    for (const auto after : bothEnds) {
        bool failed = true;
        for (int steps = 0; failed; ++steps) {
            const std::string when = describe(after, steps);
            RenamedFolders s;
            auto renamed = *s.run(s.store.account(s.account));
            renamed.address = "new@x.org";
            const CrashingFileCalls calls(steps, after);
            try {
                s.run(MailStore(*s.database, MailTree(s.root, calls)).updateAccount(renamed));
            } catch (const std::filesystem::filesystem_error&) {
            }
            failed = calls.crashed();
            if (after == CrashingFileCalls::After::recovering) {
                s.expectDirectoriesWhereTheRowsSay(when + ", at once");
                s.expectBytesKept(when + ", at once");
            }

            s.reopen();
            s.expectRowsAndTreeAgree(when + ", at the start");
            s.expectBytesKept(when + ", at the start");

            s.run(s.store.updateAccount(renamed));
            s.expectRowsAndTreeAgree(when + ", made again");
            s.expectBytesKept(when + ", made again");
            EXPECT_FALSE(std::filesystem::exists(s.tree.accountURL("me@x.org"))) << when;
        }
    }
}

// A write before the start sweep makes the account's directory again where the rows want it, beside the one
// a cut move left under the new address: the sweep merges the moved one into it.
TEST(MailStoreCrashTest, AnAccountRenameCutAtAnyStepConvergesThoughAWriteComesBeforeTheStartSweep) {
    bool crashed = true;
    for (int steps = 0; crashed; ++steps) {
        const std::string when = "cut after " + std::to_string(steps) + " steps";
        RenamedFolders s;
        auto renamed = *s.run(s.store.account(s.account));
        renamed.address = "new@x.org";
        const CrashingFileCalls calls(steps);
        try {
            s.run(MailStore(*s.database, MailTree(s.root, calls)).updateAccount(renamed));
        } catch (const std::filesystem::filesystem_error&) {
        }
        crashed = calls.crashed();

        s.reopen([&s] { s.insert(s.inbox, {s.incoming(5, "mid:e", 0, "Subject: e\r\n\r\n")}); });

        s.expectRowsAndTreeAgree(when);
        s.expectBytesKept(when);
        s.expectNoStrayDirectories(when);
        EXPECT_EQ(contents(s.fileOf(s.inbox, 5, true)), "Subject: e\r\n\r\n") << when;
        const std::string address = s.run(s.store.account(s.account))->address;
        const std::string other = address == "me@x.org" ? "new@x.org" : "me@x.org";
        EXPECT_FALSE(std::filesystem::exists(s.tree.accountURL(other))) << when << ": none left behind";
    }
}

// The first folder list of an account cut short at any step: no directory is left that no row names, and
// the list stored again takes the folders' own names.
TEST(MailStoreCrashTest, AFirstFolderListCutAtAnyStepLeavesNoDirectoryBehind) {
    bool crashed = true;
    for (int steps = 0; crashed; ++steps) {
        const std::string when = "cut after " + std::to_string(steps) + " steps";
        MailStoreFixture s;
        const auto account = s.addAccount();
        const std::vector<FolderRecord> listed{FolderRecord(account, "A", "A", "/", std::nullopt, true),
                                               FolderRecord(account, "B", "B", "/", std::nullopt, true),
                                               FolderRecord(account, "B/C", "C", "/", std::nullopt, true)};
        const CrashingFileCalls calls(steps);
        try {
            s.run(MailStore(*s.database, MailTree(s.root, calls)).storeFolders(listed, account));
        } catch (const std::filesystem::filesystem_error&) {
        }
        crashed = calls.crashed();

        s.database.reset();
        s.database = std::make_unique<MailDatabase>(s.directory.path() / "mail.sqlite", s.tree);
        s.store = MailStore(*s.database, s.tree);
        s.run(s.store.sweepAtStart(account));
        const auto rows = s.run(s.store.folders(account));
        std::set<std::string> named, found;
        for (const auto& folder : rows)
            named.insert(*folder.directory);
        for (const auto& [directory, marker] : s.tree.directories("me@x.org"))
            found.insert(directory);
        EXPECT_EQ(found, named) << when;

        std::set<std::string> directories;
        for (const auto& folder : s.run(s.store.storeFolders(listed, account)))
            directories.insert(*folder.directory);
        EXPECT_EQ(directories, (std::set<std::string>{"A", "B", "B/C"})) << when;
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
