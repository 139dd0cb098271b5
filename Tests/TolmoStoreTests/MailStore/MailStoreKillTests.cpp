// The store killed from outside: a child process runs a workload of arrivals, whole messages, flag changes,
// moves, prunes and folder renames, noting each change once the store returned it, and is killed with SIGKILL
// at many points. After each kill the store is opened again as the program starts, and every copy the notes
// say committed must be there with its flags and its file, and no committed row may name a file that is not.
#include "TolmoStore/Database/RecordRows.h"
#include "TolmoStore/MailStore.h"
#include "TolmoStore/Schema/MailDatabase.h"
#include "TolmoTestSupport/RunAwaitable.h"
#include "TolmoTestSupport/TemporaryDirectory.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace tolmo;
using namespace tolmo::testing;
namespace fs = std::filesystem;

namespace {

// Also the stride between rounds in uid(), so the UIDs of two rounds never meet: round 0 uses 1 to
// 20, round 1 uses 21 to 40. A round that touched an n above 20 would run into the next one.
constexpr std::int64_t copiesPerRound = 20;
const std::string address = "me@x.org";

// One change of the workload: each round arrives 20 copies in INBOX, stores 4 of them whole (2 streamed in), marks 6
// answered, moves 4 one by one to the other folder, prunes 3 and renames the other folder.
enum class Kind { arrive, storeWhole, answer, move, prune, rename };
// A step is fully described by these three numbers, which is why one line of the notes is enough
// to find the place to carry on from and to rebuild what the store should hold.
struct Step {
    std::int64_t round = 0;
    Kind kind = Kind::arrive;
    std::int64_t index = 0; // which of the four moves
    friend bool operator==(const Step&, const Step&) = default;
};

// Gives the one fixed order of steps that both the child and the model follow. A round is nine
// steps: {0, move, 2} leads to {0, move, 3}, that to {0, prune, 0}, and {0, rename, 0} to {1,
// arrive, 0}.
Step after(Step step) {
    if (step.kind == Kind::move && step.index < 3)
        return {step.round, Kind::move, step.index + 1};
    if (step.kind == Kind::rename)
        return {step.round + 1, Kind::arrive, 0};
    // Counts on the enumerators standing in the order the steps run. The same numbers are written
    // to the notes, so both uses change if Kind is reordered.
    return {step.round, Kind(int(step.kind) + 1), 0};
}

std::int64_t uid(std::int64_t round, std::int64_t n) {
    return round * copiesPerRound + n;
}
// Flags follow from the UID alone, so the checking side can work them out without having them
// noted. UID 6 is seen and flagged, 4 only seen, 3 only flagged, 1 neither; no copy arrives
// answered.
MessageFlags arrivalFlags(std::int64_t uid) {
    return {uid % 2 == 0, uid % 3 == 0, false};
}
// The folder is first stored as Archive and round 0 renames it to Stash, round 1 back to Archive,
// so every rename really changes the path.
std::string otherPath(std::int64_t round) {
    return round % 2 == 0 ? "Stash" : "Archive";
}
std::vector<std::uint8_t> text(const std::string& s) {
    return {s.begin(), s.end()};
}
std::string headerBlock(std::int64_t uid) {
    return "Message-ID: <" + std::to_string(uid) + "@x.org>\r\nSubject: " + std::to_string(uid) + "\r\n\r\n";
}

// The copies one step changes, in INBOX or in the other folder.
std::vector<std::int64_t> touched(const Step& step) {
    // Both the workload and the model take their UIDs from here, so they cannot disagree on what a
    // step changes. In round 1 the move with index 2 gives n = 9 and UID 29. After a full round
    // INBOX keeps n = 1 to 6 and 14 to 20, and the other folder has gained 7 to 10.
    std::vector<std::int64_t> uids;
    const auto range = [&](std::int64_t from, std::int64_t to) {
        for (std::int64_t n = from; n <= to; ++n)
            uids.push_back(uid(step.round, n));
    };
    switch (step.kind) {
    case Kind::arrive:
        range(1, copiesPerRound);
        break;
    case Kind::storeWhole:
        range(1, 4);
        break;
    case Kind::answer:
        range(1, 6);
        break;
    case Kind::move:
        range(7 + step.index, 7 + step.index);
        break;
    case Kind::prune:
        range(11, 13);
        break;
    // A rename changes no copy, so the list is empty; the model follows the folder's path
    // separately.
    case Kind::rename:
        break;
    }
    return uids;
}

fs::path notesOf(const fs::path& directory) {
    return directory / "notes";
}

// Before the first note the file may not exist; reading then yields no steps, which means starting
// from the first one. A line that does not hold three numbers is left out.
std::vector<Step> readNotes(const fs::path& directory) {
    std::vector<Step> steps;
    std::ifstream notes(notesOf(directory));
    for (std::string line; std::getline(notes, line);) {
        std::istringstream fields(line);
        Step step;
        int kind = 0;
        if (fields >> step.round >> kind >> step.index) {
            step.kind = Kind(kind);
            steps.push_back(step);
        }
    }
    return steps;
}

// The members are declared in the order they need each other: the database takes the tree, and the
// store takes both. They are destroyed in reverse, so the store goes first.
struct Opened {
    MailTree tree;
    MailDatabase database;
    MailStore store{database, tree};
    std::int64_t account = 0, inbox = 0, other = 0;

    // Runs in every child and again in the parent after every kill, so it has to work on an empty
    // directory as well as on one left at any point. The account is added each time, and the test
    // depends on getting the same account back, with its folders.
    explicit Opened(const fs::path& directory)
        : tree(directory / MailTree::rootName), database(directory / "mail.sqlite", tree) {
        account = *runAwaitable(store.addAccount(AccountRecord::gmail(address, 0))).id;
        // Folders are stored only when there are none, and both in one call: if only one were ever
        // found here, this step would be skipped and the other id would stay 0.
        auto folders = runAwaitable(store.folders(account));
        if (folders.empty())
            folders = runAwaitable(
                store.storeFolders({FolderRecord(account, "INBOX", "INBOX", "/", FolderRole::inbox, true),
                                    FolderRecord(account, "Archive", "Archive", "/", std::nullopt, true)},
                                   account));
        // The other folder is recognised by not being INBOX, because its own path changes with
        // every rename.
        for (const auto& folder : folders)
            (folder.path == "INBOX" ? inbox : other) = *folder.id;
        runAwaitable(store.open(inbox, 1));
        runAwaitable(store.open(other, 1));
    }

    // Returns only when the store has finished the step, so the caller may note it then. A step
    // killed after its commit but before its note is run a second time by the next child, so each
    // one must stand being repeated.
    void run(const Step& step) const {
        const auto uids = touched(step);
        switch (step.kind) {
        case Kind::arrive: {
            std::vector<IncomingPlacement> batch;
            for (const auto u : uids) {
                IncomingPlacement p;
                p.uid = u;
                p.flags = arrivalFlags(u);
                p.identity = "mid:" + std::to_string(u);
                p.size = 1000 + u;
                p.headerBlock = text(headerBlock(u));
                batch.push_back(std::move(p));
            }
            runAwaitable(store.insert(std::move(batch), inbox, nullptr));
            break;
        }
        case Kind::storeWhole: {
            std::vector<MailStore::WholeMessage> whole;
            for (const auto u : uids)
                if (const auto entry = messageAt(inbox, u))
                    whole.push_back({text(headerBlock(u) + "Body\r\n"), "Body", false, *entry});
            // Half in one batch, half streamed in one by one, as the backfill does.
            const auto streamedFrom = whole.begin() + std::ptrdiff_t(whole.size() / 2);
            // The second half is copied out before the erase and before the rest is moved into the
            // store. With four messages, n = 1 and 2 go in the batch and 3 and 4 are streamed.
            std::vector<MailStore::WholeMessage> streamed(streamedFrom, whole.end());
            whole.erase(streamedFrom, whole.end());
            runAwaitable(store.storeMessages(std::move(whole)));
            for (const auto& message : streamed) {
                IncomingMessageFile incoming(tree);
                // The bytes come in two pieces to exercise appending. The split at 10 is within
                // range because each message starts with the 13 characters of "Message-ID: <".
                incoming.append(std::span(message.bytes).first(10));
                incoming.append(std::span(message.bytes).subspan(10));
                runAwaitable(store.storeMessage(incoming, message.preview, message.hasAttachments, message.messageID));
            }
            break;
        }
        case Kind::answer: {
            // A change carries all three flags, so seen and flagged are given again as they
            // arrived and only answered differs. UID 2 gets seen, not flagged, answered.
            MailStore::FlagChanges flags;
            for (const auto u : uids)
                flags[u] = {arrivalFlags(u).isSeen, arrivalFlags(u).isFlagged, true};
            runAwaitable(store.changeFlags(flags, inbox));
            break;
        }
        case Kind::move:
            // The copy keeps its UID in the other folder. UIDs are unique over all rounds, so the
            // destination number is free and the model can use one number for both folders.
            runAwaitable(store.completeMove(uids.front(), false, inbox, other, uids.front(), false));
            break;
        case Kind::prune:
            runAwaitable(store.removePlacements(uids, inbox));
            break;
        case Kind::rename:
            runAwaitable(store.renameFolder(other, otherPath(step.round), otherPath(step.round)));
            break;
        }
    }

    std::optional<std::int64_t> messageAt(std::int64_t folder, std::int64_t u) const {
        return database.writer().readNow([&](Connection& db) {
            return db.fetchValue<std::int64_t>(
                "SELECT messageID FROM placement WHERE folderID = ? AND uid = ?", folder, u);
        });
    }
};

// The child: carries on after the last noted step, noting each one once the store returned it.
[[noreturn]] void work(const fs::path& directory) {
    // Nothing may leave this function, or the child would go on running the parent's test. _Exit
    // ends it without exit handlers or static destructors inherited from the parent.
    try {
        const Opened opened(directory);
        const auto noted = readNotes(directory);
        Step next = noted.empty() ? Step{} : after(noted.back());
        // Appending lets each child add to the notes of the ones before. The lines go out with
        // write and no buffer of the process's own, so a line once written outlives SIGKILL.
        const int notes = ::open(notesOf(directory).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        for (;; next = after(next)) {
            // The step comes before its note. The other way round, a kill between the two would
            // leave a note for a change that was never committed.
            opened.run(next);
            const std::string line = std::to_string(next.round) + " " + std::to_string(int(next.kind)) + " " +
                                     std::to_string(next.index) + "\n";
            if (::write(notes, line.data(), line.size()) != ssize_t(line.size()))
                std::_Exit(2);
        }
    } catch (...) {
        std::_Exit(1);
    }
}

// The flags must match exactly, while the state is the least that must be there.
struct Expected {
    MessageFlags flags;
    ByteState state = ByteState::headers;
};

// What the noted steps leave, by UID, in INBOX and in the other folder; the step in flight (noted or not)
// leaves its copies unknown.
struct Model {
    std::map<std::int64_t, Expected> inbox, other;
    std::set<std::int64_t> unknown;
    std::set<std::string> otherPaths{"Archive"};

    // If the last note is {0, move, 1}, the step in flight is {0, move, 2} and UID 9 is unknown.
    // If it is the prune of round 0, the rename is in flight and both Archive and Stash are
    // accepted.
    explicit Model(const std::vector<Step>& steps) {
        for (const auto& step : steps)
            apply(step);
        const Step inFlight = steps.empty() ? Step{} : after(steps.back());
        for (const auto u : touched(inFlight))
            unknown.insert(u);
        if (inFlight.kind == Kind::rename)
            otherPaths.insert(otherPath(inFlight.round));
    }

    void apply(const Step& step) {
        for (const auto u : touched(step)) {
            switch (step.kind) {
            case Kind::arrive:
                inbox[u] = {arrivalFlags(u), ByteState::headers};
                break;
            case Kind::storeWhole:
                inbox[u].state = ByteState::full;
                break;
            case Kind::answer:
                inbox[u].flags.isAnswered = true;
                break;
            case Kind::move:
                // The expected copy moves with its flags and state, so it has to be read before it
                // is erased.
                other[u] = inbox[u];
                inbox.erase(u);
                break;
            case Kind::prune:
                inbox.erase(u);
                break;
            case Kind::rename:
                break;
            }
        }
        // Stands outside the loop because a rename touches no copies and the loop body would not
        // run. Once noted, only the new path is accepted.
        if (step.kind == Kind::rename)
            otherPaths = {otherPath(step.round)};
    }
};

// Checks in both directions: every row against its file and the model, then every expected copy
// against the rows. The other folder's path comes first, and the marker in its directory must name
// the same path as its row.
void expectCommittedCopiesWhole(const Opened& opened, const Model& model, const std::string& when) {
    const auto otherFolder = *runAwaitable(opened.store.folder(opened.other));
    EXPECT_TRUE(model.otherPaths.contains(otherFolder.path)) << when << ": " << otherFolder.path;
    const auto marker = opened.tree.marker({address, *otherFolder.directory});
    ASSERT_TRUE(marker) << when;
    EXPECT_EQ(marker->path, otherFolder.path) << when;

    for (const auto& [folder, expected] :
         {std::pair{opened.inbox, &model.inbox}, std::pair{opened.other, &model.other}}) {
        const auto rows = opened.database.writer().readNow([folder](Connection& db) {
            return db.fetchAll(
                "SELECT placement.uid, placement.isSeen, placement.isFlagged, placement.isAnswered, "
                "message.byteState, message.id FROM placement JOIN message ON message.id = "
                "placement.messageID "
                "WHERE placement.folderID = ?",
                [](const Row& row) {
                    return std::tuple(row.get<std::int64_t>(0),
                                      MessageFlags{row.get<bool>(1), row.get<bool>(2), row.get<bool>(3)},
                                      *fromRawValue<ByteState>(row.get<std::string>(4)),
                                      row.get<std::int64_t>(5));
                },
                folder);
        });
        const auto folderRecord = *runAwaitable(opened.store.folder(folder));
        const MailTree::Folder treeFolder{address, *folderRecord.directory};
        std::set<std::int64_t> seen;
        for (const auto& [u, flags, state, messageID] : rows) {
            seen.insert(u);
            const std::string copy = when + ": " + folderRecord.path + "/" + std::to_string(u);
            // Comes before unknown copies are skipped, because a row must have its file even when
            // its step was cut short. The file may be ahead of the row, such as full bytes beside
            // a row that still says headers, but never behind it.
            EXPECT_GE(opened.tree.state({treeFolder, u}), state)
                << copy << ": a committed row without its file";
            if (model.unknown.contains(u))
                continue;
            const auto found = expected->find(u);
            if (found == expected->end()) {
                ADD_FAILURE() << copy << ": a copy the notes removed";
                continue;
            }
            EXPECT_EQ(flags, found->second.flags) << copy;
            EXPECT_GE(state, found->second.state) << copy;
        }
        // The loop over the rows cannot notice a copy that has no row at all, so the expected ones
        // are looked up here.
        for (const auto& [u, copy] : *expected) {
            if (!model.unknown.contains(u)) {
                EXPECT_TRUE(seen.contains(u)) << when << ": " << folderRecord.path << "/" << u << " lost";
            }
        }
    }
}

TEST(MailStoreKillTest, EveryCommittedCopyKeepsItsFileAndFlagsWhereverTheProcessIsKilled) {
    // One directory serves all the kills, so each child goes on from the state the previous kill
    // left behind.
    TemporaryDirectory directory;
    std::mt19937 random(19);
    std::uniform_int_distribution<int> delay(20, 400); // milliseconds: first open, migrations, any later step
    constexpr int kills = 40;
    for (int kill = 0; kill < kills; ++kill) {
        // The parent's own Opened belongs to the loop body and is gone by now, so no open database
        // is carried across the fork.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            work(directory.path());
        std::this_thread::sleep_for(std::chrono::milliseconds(delay(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        // Waits until the child is really gone before the parent reads the notes and opens the
        // same database.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // The child loops for ever and ends by itself only on an exception (1) or a failed note
        // (2). Either would mean the kill tested nothing.
        ASSERT_TRUE(WIFSIGNALED(status)) << "the workload stopped by itself with " << WEXITSTATUS(status);

        const auto notes = readNotes(directory.path());
        const std::string when =
            "kill " + std::to_string(kill) + " after " + std::to_string(notes.size()) + " steps";
        const Model model(notes);
        const Opened opened(directory.path());
        // The sweep runs before the check, so a sweep that took a committed copy or its file would
        // fail the test as well.
        runAwaitable(opened.store.sweepAtStart(opened.account));
        expectCommittedCopiesWhole(opened, model, when);
        if (::testing::Test::HasFailure())
            return;
    }
    // Keeps the test from passing when the children are killed before they do any work: 41 steps
    // are four full rounds and five steps more.
    EXPECT_GT(readNotes(directory.path()).size(), std::size_t(kills)) << "the workload got far enough";
}

} // namespace
