// The tree's writes cut short at every step in turn, as by a power cut: a reader never meets a torn message
// file or marker, and after the sweep at the next start the same write again gives the tree a clean run
// gives.
#include "CrashingFileCalls.h"
#include "MailTreeFixture.h"

#include <algorithm>
#include <cerrno>
#include <functional>
#include <gtest/gtest.h>
#include <set>

namespace tolmo {
namespace {

using namespace tolmo::testing;
namespace fs = std::filesystem;

bool isReadByOthers(const std::string& relativePath) {
    const std::string name = fs::path(relativePath).filename().string();
    return MailTree::uidAndState(name) || name == MailTree::markerName;
}

// "<folder directory>/<uid>" of every message file, and "<folder directory>/marker" of every marker.
std::set<std::string> copiesIn(const std::map<std::string, std::string>& files) {
    std::set<std::string> copies;
    for (const auto& [path, text] : files) {
        const fs::path relative(path);
        const std::string folder = relative.parent_path().string();
        if (const auto uid = MailTree::uidAndState(relative.filename().string()))
            copies.insert(folder + "/" + std::to_string(uid->first));
        else if (relative.filename() == MailTree::markerName)
            copies.insert(folder + "/marker");
    }
    return copies;
}

struct CrashCase {
    const char* what;
    std::function<void(const MailTree&)> before; // what the tree holds when the write starts
    std::function<void(const MailTree&)> write;
};

const std::string account = "me@x.org";
MailTree::Placement at(std::string directory, std::int64_t uid) {
    return {{account, std::move(directory)}, uid};
}

void expectConvergesAfterEveryCrash(const CrashCase& c, CrashingFileCalls::Staging staging) {
    MailTreeFixture clean;
    c.before(clean.tree);
    const auto before = filesBelow(clean.root);
    c.write(clean.tree);
    const auto after = filesBelow(clean.root);
    std::set<std::string> whole;
    for (const auto* files : {&before, &after})
        for (const auto& [path, text] : *files)
            whole.insert(text);

    const auto held = copiesIn(before);
    bool crashed = true;
    for (int steps = 0; crashed; ++steps) {
        MailTreeFixture fixture;
        c.before(fixture.tree);
        const CrashingFileCalls calls(steps, CrashingFileCalls::After::stopped, staging);
        try {
            c.write(MailTree(fixture.root, calls));
        } catch (const fs::filesystem_error&) {
            // As a power cut would stop it; a cut in the cleanup is not even reported.
        }
        crashed = calls.crashed();
        if (!crashed)
            break; // every step was carried out
        const auto cut = filesBelow(fixture.root);
        for (const auto& [path, text] : cut) {
            if (isReadByOthers(path)) {
                EXPECT_TRUE(whole.contains(text)) << c.what << ", step " << steps << ": " << path;
            }
        }
        // A copy that had a file keeps one (old or new) all along, and so does a folder its marker.
        const auto kept = copiesIn(cut);
        EXPECT_TRUE(std::includes(kept.begin(), kept.end(), held.begin(), held.end()))
            << c.what << ", step " << steps;

        fixture.tree.sweepAtStart(account);
        c.write(fixture.tree);
        EXPECT_EQ(filesBelow(fixture.root), after) << c.what << ", crash at step " << steps;
        EXPECT_TRUE(MailTree::names(fixture.staging()).empty()) << c.what << ", step " << steps;
    }
}

TEST(MailTreeCrashes, EveryWriteConvergesWhereverItIsCut) {
    const CrashCase cases[] = {
        {"a new message in two folders", [](const MailTree&) {},
         [](const MailTree& tree) {
             tree.write(bytes("new whole message"), false, {at("INBOX", 5), at("Work/2024", 9)});
         }},
        {"a whole message over its header blocks",
         [](const MailTree& tree) {
             tree.write(bytes("old headers"), true, {at("INBOX", 5), at("Archive", 9)});
         },
         [](const MailTree& tree) {
             tree.write(bytes("new whole message"), false, {at("INBOX", 5), at("Archive", 9)});
         }},
        {"a header block over a whole message",
         [](const MailTree& tree) { tree.write(bytes("old whole message"), false, {at("INBOX", 5)}); },
         [](const MailTree& tree) { tree.write(bytes("new headers"), true, {at("INBOX", 5)}); }},
        {"a link into another folder",
         [](const MailTree& tree) { tree.write(bytes("whole message"), false, {at("INBOX", 5)}); },
         [](const MailTree& tree) { tree.link(at("INBOX", 5), at("Archive", 12)); }},
        {"a streamed message over a header block and into a new folder",
         [](const MailTree& tree) { tree.write(bytes("old headers"), true, {at("INBOX", 5)}); },
         [](const MailTree& tree) {
             IncomingMessageFile incoming(tree);
             incoming.append(bytes("a body passed over"));
             incoming.clear();
             for (const char* piece : {"new whole", " message"})
                 incoming.append(bytes(piece));
             const auto staged = tree.stage(incoming, account);
             tree.place(staged[0], false, {at("INBOX", 5), at("Work/2024", 9)});
         }},
        {"a new folder with its marker", [](const MailTree&) {},
         [](const MailTree& tree) {
             tree.makeFolder({account, "Work/2024"}, {"Work/2024", 3});
         }},
        {"a marker replaced",
         [](const MailTree& tree) {
             tree.makeFolder({account, "Work"}, {"Work", 3});
         },
         [](const MailTree& tree) {
             tree.writeMarker({"Projects", 4}, {account, "Work"});
         }},
    };
    for (const auto staging : {CrashingFileCalls::Staging::unnamed, CrashingFileCalls::Staging::named}) {
        SCOPED_TRACE(staging == CrashingFileCalls::Staging::unnamed ? "unnamed files" : "named staging");
        for (const CrashCase& c : cases)
            expectConvergesAfterEveryCrash(c, staging);
    }
}

// Where the file system has no hard links the write fails with its error: no copy in their place, no crash.
TEST(MailTreeCrashes, FileSystemWithoutHardLinksFailsWithItsError) {
    struct NoHardLinks : FileCalls {
        int number;
        explicit NoHardLinks(int number) : number(number) {}
        void hardLink(const fs::path& existing, const fs::path& link) const override {
            throwFileError(number, "cannot link a file", existing, link);
        }
        void linkUnnamedFile(int, const fs::path& link) const override {
            throwFileError(number, "cannot link a file", link);
        }
    };
    for (int number : {EPERM, EOPNOTSUPP, EXDEV, EMLINK}) {
        MailTreeFixture fixture;
        const NoHardLinks calls(number);
        const MailTree tree(fixture.root, calls);
        try {
            tree.write(bytes("message"), false, {at("INBOX", 5), at("Archive", 9)});
            ADD_FAILURE() << "wrote without hard links";
        } catch (const fs::filesystem_error& error) {
            EXPECT_EQ(error.code(), std::error_code(number, std::generic_category()));
        }
        fixture.tree.write(bytes("headers"), true, {at("Old", 1)});
        EXPECT_THROW(tree.link(at("Old", 1), at("INBOX", 5)), fs::filesystem_error);
        EXPECT_EQ(tree.state(at("INBOX", 5)), ByteState::none);
        EXPECT_EQ(tree.state(at("Archive", 9)), ByteState::none);
        EXPECT_TRUE(MailTree::names(fixture.staging()).empty());
    }
}

// A failed placement stops the write: the placements before it keep their files, the rest stay untouched, the
// failure comes as a POSIX error with the rename's number, and nothing staged is left.
TEST(MailTreeCrashes, FailedPlacementStopsTheWriteAndCleansUp) {
    struct RefusingThird : FileCalls {
        void rename(const fs::path& from, const fs::path& to) const override {
            if (to.parent_path().filename() == "Third")
                throwFileError(EACCES, "cannot rename a file", from, to);
            FileCalls::rename(from, to);
        }
    };
    MailTreeFixture fixture;
    fixture.tree.write(bytes("old"), false, {at("Third", 3)});
    const RefusingThird calls;
    try {
        MailTree(fixture.root, calls)
            .write(bytes("new"), false, {at("First", 1), at("Third", 3), at("Fourth", 4)});
        ADD_FAILURE() << "the refused rename went unnoticed";
    } catch (const fs::filesystem_error& error) {
        EXPECT_EQ(error.code(), std::error_code(EACCES, std::generic_category()));
    }
    EXPECT_EQ(contents(fixture.tree.fileURL(at("First", 1), false)), "new");
    EXPECT_EQ(contents(fixture.tree.fileURL(at("Third", 3), false)), "old");
    EXPECT_EQ(fixture.tree.state(at("Fourth", 4)), ByteState::none);
    EXPECT_TRUE(MailTree::names(fixture.staging()).empty());
}

} // namespace
} // namespace tolmo
