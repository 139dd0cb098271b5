/*
 * These tests check that folder, message and placement rows can be rebuilt from the mail tree.
 * They seed the tree through store calls or by writing files directly, run rebuildFolder or
 * rebuildAccount with a header reader that counts its calls, and compare the resulting rows with
 * what the files hold. The count matters because hard links to one file should cost a single read.
 * The largest test derives a model of the expected rows, deletes the database, rebuilds into a new
 * one and compares the two.
 */
#include "MailStore/HeaderReading.h"
#include "MailStore/MailStoreFixture.h"
#include "TolmoStore/MessageIdentity.h"

#include <atomic>
#include <fcntl.h>
#include <gmock/gmock.h>
#include <tuple>
#include <unistd.h>

using namespace tolmo;
using namespace tolmo::testing;

namespace {

// A missing messageID leaves the header out, while a blank one writes the header with a blank
// value, so tests can cover both ways of having no usable Message-ID.
std::string headerText(const std::string& subject, std::optional<std::string> messageID, bool dated = true) {
    std::string text =
        "From: Ann <ann@x.org>\r\nTo: Bob <bob@x.org>, carol@x.org\r\nSubject: " + subject + "\r\n";
    if (messageID)
        text += "Message-ID: " + *messageID + "\r\n";
    if (dated)
        text += "Date: Thu, 1 Jan 2026 10:00:00 +0000\r\n";
    // The empty line ends the header block, so the result is a complete block even without a body.
    return text + "\r\n";
}

// Starts with exactly the bytes that headerText gives, so a partial and a whole file made from the
// same arguments agree on their headers.
std::string wholeText(const std::string& subject, std::optional<std::string> messageID, bool dated = true) {
    return headerText(subject, std::move(messageID), dated) + "The body of " + subject + ".\r\n";
}

// The Date line of headerText in seconds since 1970: 1767225600 for midnight plus 36000 for ten
// hours.
constexpr double firstOfJanuary2026 = 1767261600; // 10:00 UTC

struct MailStoreRebuildTest : ::testing::Test, MailStoreFixture {
    std::int64_t account = addAccount();
    // Must be declared before reader, whose initializer copies the pointer. The copy keeps the
    // counter alive as long as any copy of the reader, and the atomic keeps the count right
    // whichever thread does the reading.
    std::shared_ptr<std::atomic<int>> reads = std::make_shared<std::atomic<int>>(0);
    MailRebuild::HeaderReader reader = [reads = reads](std::span<const std::uint8_t> bytes) {
        ++*reads;
        return readHeaderFields(bytes);
    };

    // Opening gives the folder the UIDVALIDITY without which a rebuild adopts none of its files.
    std::int64_t openFolder(const std::string& path, std::int64_t uidValidity = 100) {
        const auto id = addFolder(account, path);
        run(store.open(id, uidValidity));
        return id;
    }
    void rebuildFolder(std::int64_t folder) { run(store.rebuildFolder(folder, reader)); }
    // Goes from the UID to its placement and from there to the message row. A UID without a copy
    // gives an empty string, so two missing UIDs compare equal; check one of them against a known
    // identity first.
    std::string identityAt(std::int64_t folder, std::int64_t uid) {
        for (const auto& placement : placements(folder))
            if (placement.uid == uid)
                for (const auto& message : messages())
                    if (message.id == placement.messageID)
                        return message.identity;
        return {};
    }
    // A snapshot of the folder, message and placement rows. Folders and placements are sorted by
    // id so that two snapshots can be compared directly.
    auto rows() {
        return std::tuple(database->writer().readNow([](Connection& db) {
            return RecordRows::fetchAll<FolderRecord>(db, "ORDER BY id");
        }),
                          messages(), database->writer().readNow([](Connection& db) {
                              return RecordRows::fetchAll<PlacementRecord>(db, "ORDER BY id");
                          }));
    }
};

TEST_F(MailStoreRebuildTest, AFolderGetsOneCopyPerFileFromTheBestFileAndEachFilesHeadersReadOnce) {
    const auto inbox = openFolder("INBOX");
    const auto other = openFolder("Other");
    // This file is rebuilt into Other first, so its message is already stored when INBOX later
    // turns up links to the same file.
    writeFile(fileOf(other, 9), wholeText("Linked", "<b@x.org>"));
    rebuildFolder(other);
    ASSERT_EQ(*reads, 1);

    // Stale rows: a copy with flags whose file has gone.
    insert(inbox, {incoming(1, "gm:1", 0, std::nullopt, true)});
    run(store.markSynced(inbox, 5));
    // UID 7 gets both a whole and a partial file. One copy must come of them, taken from the whole
    // file.
    writeFile(fileOf(inbox, 7), wholeText("Both", "<a@x.org>"));
    writeFile(fileOf(inbox, 7, true), headerText("Both", "<a@x.org>"));
    std::filesystem::create_hard_link(fileOf(other, 9), fileOf(inbox, 3));
    std::filesystem::create_hard_link(fileOf(other, 9), fileOf(inbox, 4));
    writeFile(fileOf(inbox, 5, true), headerText("Blank", "   ", false));
    // UID 12 is written before its link at UID 11, so naming the message by UID 11 cannot come
    // from the order of creation.
    writeFile(fileOf(inbox, 12), wholeText("Twice", std::nullopt));
    std::filesystem::create_hard_link(fileOf(inbox, 12), fileOf(inbox, 11));
    *reads = 0;
    rebuildFolder(inbox);

    // The three reads are the whole file at 7, the partial file at 5, and the one file behind 11
    // and 12. UIDs 3 and 4 link to the file already read for Other.
    EXPECT_EQ(*reads, 3) << "the links of one file are read once, or not again after another folder";
    std::vector<std::int64_t> uids;
    for (const auto& placement : placements(inbox)) {
        uids.push_back(placement.uid);
        EXPECT_EQ(placement.flags(), MessageFlags{});
        EXPECT_FALSE(placement.isLeaving);
    }
    // UID 1 is absent because its row had no file behind it.
    EXPECT_THAT(uids, ::testing::ElementsAre(3, 4, 5, 7, 11, 12));
    EXPECT_EQ(identityAt(inbox, 11), MessageIdentity::location("INBOX", 100, 11)) << "named by the lower UID";
    EXPECT_EQ(identityAt(inbox, 12), identityAt(inbox, 11));
    EXPECT_FALSE(messageWithIdentity("gm:1")) << "the stale copy's message is gone";
    EXPECT_EQ(identityAt(inbox, 3), "mid:<b@x.org>");
    EXPECT_EQ(identityAt(inbox, 4), "mid:<b@x.org>");
    EXPECT_EQ(placements(other).front().messageID, placements(inbox).front().messageID);

    const auto both = *messageWithIdentity("mid:<a@x.org>");
    EXPECT_EQ(both.byteState, ByteState::full);
    EXPECT_EQ(both.size, std::int64_t(wholeText("Both", "<a@x.org>").size()));
    EXPECT_EQ(both.subject, "Both");
    EXPECT_EQ(both.senderName, "Ann");
    EXPECT_EQ(both.senderAddress, "ann@x.org");
    EXPECT_EQ(both.recipients, "Bob <bob@x.org>, carol@x.org");
    EXPECT_EQ(both.sentAt, firstOfJanuary2026);
    EXPECT_FALSE(both.hasAttachments);
    EXPECT_FALSE(both.threadID);

    // A Message-ID of spaces counts as none, so the message is named by its path, UIDVALIDITY and
    // UID.
    const auto blank = *messageWithIdentity(MessageIdentity::location("INBOX", 100, 5));
    EXPECT_EQ(blank.byteState, ByteState::headers);
    EXPECT_EQ(blank.sentAt, 0) << "no Date header";
    // This block was written straight to disk and nothing tells of a larger message, so the size
    // is the length of the block itself.
    EXPECT_EQ(blank.size, std::int64_t(headerText("Blank", "   ", false).size()));

    const auto folder = *folderRow(inbox);
    // The rebuilt rows no longer reflect the sync at 5, so that time is cleared, while the
    // UIDVALIDITY that names the files is kept.
    EXPECT_FALSE(folder.syncedAt);
    EXPECT_EQ(folder.uidValidity, 100);
}

TEST_F(MailStoreRebuildTest, AFolderWhoseMarkerWentIsEmptiedAndMarkedNeverSynced) {
    const auto inbox = openFolder("INBOX");
    const auto other = openFolder("Other");
    insert(inbox, {incoming(1, "mid:only-here", 0, "Subject: a\r\n\r\n"), incoming(2, "mid:shared")});
    insert(other, {incoming(8, "mid:shared")});
    run(store.markSynced(inbox, 5));
    // Only the marker goes. The directory and the partial file of UID 1 stay, so it is the missing
    // marker that empties the folder, not a lack of files.
    std::filesystem::remove(tree.url(placeOf(inbox, 1).folder) / MailTree::markerName);

    rebuildFolder(inbox);

    EXPECT_TRUE(placements(inbox).empty());
    EXPECT_FALSE(messageWithIdentity("mid:only-here"));
    EXPECT_TRUE(messageWithIdentity("mid:shared")) << "still has its copy elsewhere";
    const auto folder = *folderRow(inbox);
    EXPECT_EQ(folder.uidValidity, 100);
    EXPECT_FALSE(folder.syncedAt);
    EXPECT_TRUE(std::filesystem::exists(fileOf(inbox, 1, true))) << "files are only read";
}

TEST_F(MailStoreRebuildTest, AFolderWithoutADirectoryOrUIDValidityIsLeftAsItIs) {
    const auto inbox = openFolder("INBOX");
    insert(inbox, {incoming(1, "mid:m")});
    run(store.markSynced(inbox, 5));
    // Without a WHERE clause this clears the directory of every folder row. The rebuild must then
    // change nothing, not even the sync time.
    execute("UPDATE folder SET directory = NULL");
    const auto before = rows();
    rebuildFolder(inbox);
    EXPECT_EQ(rows(), before);
    // An id without a folder row must be passed over without throwing.
    rebuildFolder(12345);

    // Without a UIDVALIDITY anywhere, files can't be named and nothing is adopted.
    const auto fresh = addFolder(account, "Fresh");
    // This folder was added but never opened, so it has no UIDVALIDITY, and its file may be
    // neither adopted nor read.
    writeFile(fileOf(fresh, 3), wholeText("Fresh", "<f@x.org>"));
    rebuildFolder(fresh);
    EXPECT_TRUE(placements(fresh).empty());
    EXPECT_EQ(*reads, 0);
}

TEST_F(MailStoreRebuildTest, AnAccountsFoldersComeBackFromTheirMarkers) {
    struct Case {
        // The two differ on purpose: the path comes from the marker, the directory from the disk.
        // The name follows the directory, so the path inbox in the directory lower gives the name
        // lower.
        std::string directory, path;
        std::optional<std::int64_t> uidValidity;
        std::string name;
        std::optional<FolderRole> role;
    };
    // The inbox role goes to the path INBOX in any letter case, but neither to a child such as
    // INBOX/Sub nor to a longer name such as Inboxes.
    const std::vector<Case> cases{
        {"Inbox", "INBOX", 1, "Inbox", FolderRole::inbox},
        {"lower", "inbox", 2, "lower", FolderRole::inbox},
        {"mixed", "InBoX", 3, "mixed", FolderRole::inbox},
        {"lower/Sub", "INBOX/Sub", 4, "Sub", std::nullopt},
        {"Inboxes", "Inboxes", std::nullopt, "Inboxes", std::nullopt},
    };
    for (const auto& c : cases) {
        // Makes the directory and its marker without touching the database, so the folder rows for
        // these cases can come only from the rebuild.
        tree.makeFolder(folder(c.directory), {c.path, c.uidValidity});
        writeFile(tree.url(folder(c.directory)) / "1.eml", wholeText(c.path, "<" + c.directory + "@x.org>"));
    }
    // Stray has a mail file but no marker, and Gone has a row but no directory. Neither may be
    // among the folders afterwards.
    writeFile(tree.url(folder("Stray")) / "1.eml", wholeText("Stray", "<stray@x.org>"));
    addFolder(account, "Gone");
    std::filesystem::remove_all(tree.url(folder("Gone")));

    run(store.rebuildAccount(account, reader));

    const auto folders = run(store.folders(account));
    ASSERT_EQ(folders.size(), cases.size()) << "no folder without a marker";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto found =
            std::find_if(folders.begin(), folders.end(), [&](const auto& f) { return f.path == c.path; });
        ASSERT_NE(found, folders.end());
        EXPECT_EQ(found->name, c.name);
        EXPECT_EQ(found->role, c.role);
        EXPECT_EQ(found->uidValidity, c.uidValidity);
        EXPECT_EQ(found->directory, c.directory);
        EXPECT_TRUE(found->isSelectable);
        EXPECT_FALSE(found->delimiter);
        // Inboxes has a marker without a UIDVALIDITY, so the folder comes back but its file does
        // not become a copy.
        EXPECT_EQ(placements(*found->id).size(), c.uidValidity ? 1u : 0u);
    }
    EXPECT_EQ(messages().size(), 4u);
    // The files of the four folders with a UIDVALIDITY are read; those in Stray and Inboxes are
    // not opened for their headers.
    EXPECT_EQ(*reads, 4);
}

TEST_F(MailStoreRebuildTest, AnyFailureRollsTheRebuildBack) {
    const auto inbox = openFolder("INBOX");
    const auto work = openFolder("Work");
    // The seen flag is something a completed rebuild would clear, so a half-done one would show up
    // in the comparison of rows.
    insert(inbox, {incoming(1, "mid:<a@x.org>", 0, headerText("A", "<a@x.org>"), true)});
    insert(work, {incoming(2, "mid:<b@x.org>", 0, headerText("B", "<b@x.org>"))});
    // This file has no row yet, and its subject is what makes the failing reader throw. The other
    // files read normally, so the failure is tied to this one file.
    writeFile(fileOf(inbox, 5), wholeText("Unread", "<c@x.org>"));
    const auto before = rows();

    // A header read that fails (a reader of the engine never does; any failing step is alike).
    const MailRebuild::HeaderReader failing = [](std::span<const std::uint8_t> bytes) {
        auto fields = readHeaderFields(bytes);
        if (fields.subject == "Unread")
            throw std::runtime_error("unreadable");
        return fields;
    };
    EXPECT_ANY_THROW(run(store.rebuildFolder(inbox, failing)));
    EXPECT_ANY_THROW(run(store.rebuildAccount(account, failing)));
    EXPECT_EQ(rows(), before);
}

// Seeding thousands of files need not wait for the disk.
class UnflushedFileCalls : public FileCalls {
public:
    // Only the creation of new files is replaced; the rest of the file calls are inherited. A
    // failed ASSERT here records a test failure and returns, but throws nothing to the caller.
    void writeNewFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) const override {
        // O_EXCL makes the open fail if the name is already taken, so an existing file is not
        // overwritten.
        const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        ASSERT_GE(file, 0);
        ASSERT_EQ(::write(file, bytes.data(), bytes.size()), ssize_t(bytes.size()));
        ::close(file);
    }
};

// A store of a few thousand messages across nested folders, the database deleted, the account rebuilt: every
// copy that had a file comes back at its UID with its flags cleared, in the message its Message-ID (or its
// file, without one) names, with the header fields, size and byte state its files give.
struct MailStoreRebuildEquivalenceTest : MailStoreRebuildTest {
    // The state says which file the letter is to have on disk: none, the header block alone, or
    // the whole text.
    struct Letter {
        std::string header, whole;
        ByteState state;
    };
    // The letter depends on its number alone, so the same text can be made again later from the
    // number in an identity. The different divisors mix the features: letter 20 has a blank
    // Message-ID, letter 10 has none, and letter 21 has no date.
    static Letter letter(int i) {
        std::optional<std::string> messageID;
        if (i % 10 != 0)
            messageID = "<letter" + std::to_string(i) + "@x.org>";
        else if (i % 20 == 0)
            messageID = "  ";
        const bool dated = i % 7 != 0;
        std::string header = "From: Ann " + std::to_string(i % 5) + " <ann" + std::to_string(i % 5) +
                             "@x.org>\r\n" + "To: Bob <bob@x.org>, carol@x.org\r\n" +
                             (i % 2 ? "Cc: Dan <dan@x.org>\r\n" : "") + "Subject: Letter " +
                             std::to_string(i) + "\r\n";
        if (messageID)
            header += "Message-ID: " + *messageID + "\r\n";
        if (i % 13 == 0)
            header += "References: <letter" + std::to_string(i - 1) + "@x.org>\r\n";
        if (dated) {
            // The number serves as seconds after midnight, so dated letters get different times:
            // letter 2000 is sent at 00:33:20.
            char date[64];
            std::snprintf(date, sizeof date, "Date: Thu, 1 Jan 2026 %02d:%02d:%02d +0000\r\n", i / 3600 % 24,
                          i / 60 % 60, i % 60);
            header += date;
        }
        header += "\r\n";
        // The test for 17 comes first and wins: letter 34 has no file although 34 % 3 is 1.
        // Otherwise letter 4 keeps only its headers and letter 3 is whole.
        const ByteState state = i % 17 == 0  ? ByteState::none
                                : i % 3 == 1 ? ByteState::headers
                                             : ByteState::full;
        // The body grows with i % 50, so that sizes vary between letters and a mixed-up size is
        // likely to show.
        return {header, header + "Body " + std::string(std::size_t(i % 50), 'x') + "\r\n", state};
    }

    // Names the folder by path, because folder ids need not be the same in the new database. The
    // ordering lets copies sit in a set, so the order of rows does not matter.
    struct Copy {
        std::string path;
        std::int64_t uid;
        friend auto operator<=>(const Copy&, const Copy&) = default;
    };
    struct Expected {
        MessageRecord message; // without id
        std::set<Copy> copies;
        friend bool operator==(const Expected&, const Expected&) = default;
    };
    using Model = std::map<std::string, Expected>; // by identity

    // These three must stay in this order, as each is built on the one before. The seeding store
    // works on the fixture's own root and database and differs only in how new files are written.
    UnflushedFileCalls unflushed;
    MailTree seedingTree{root, unflushed};
    MailStore seeding{*database, seedingTree};

    // The messages and copies that the rows say, by identity.
    Model model(const MailDatabase& db) {
        return db.writer().readNow([](Connection& c) {
            Model result;
            std::map<std::int64_t, std::string> paths;
            for (const auto& folder : RecordRows::fetchAll<FolderRecord>(c))
                paths[*folder.id] = folder.path;
            std::map<std::int64_t, MessageRecord> byID;
            for (auto message : RecordRows::fetchAll<MessageRecord>(c))
                byID[*message.id] = message;
            for (const auto& placement : RecordRows::fetchAll<PlacementRecord>(c)) {
                EXPECT_EQ(placement.flags(), MessageFlags{});
                EXPECT_FALSE(placement.isLeaving);
                // Using at makes a placement that names no message row throw instead of passing
                // unnoticed. The row is copied so that its id can be dropped, since a rebuild
                // hands out new ids.
                auto message = byID.at(placement.messageID);
                message.id.reset();
                auto& expected = result[message.identity];
                expected.message = message;
                expected.copies.insert({paths.at(placement.folderID), placement.uid});
            }
            // The result holds identities reached through placements, while byID holds all the
            // message rows. The sizes differ if a message has no copy or if two rows share an
            // identity.
            EXPECT_EQ(result.size(), byID.size()) << "no message without a copy";
            return result;
        });
    }
};

TEST_F(MailStoreRebuildEquivalenceTest, RebuildingAnAccountFromItsTreeGivesWhatTheFilesHold) {
    // Includes parents that hold mail themselves beside their subfolders, so the walk must handle
    // both at once.
    const std::vector<std::string> paths{"INBOX", "Work",      "Work/2026", "Work/2026/Q1",
                                         "Lists", "Lists/dev", "Archive"};
    std::vector<std::int64_t> folders;
    for (std::size_t f = 0; f < paths.size(); ++f) {
        folders.push_back(
            addFolder(account, paths[f], f == 0 ? std::optional(FolderRole::inbox) : std::nullopt));
        // Each folder gets a UIDVALIDITY of its own, so one read from the wrong marker would show.
        run(store.open(folders.back(), std::int64_t(1000 + f)));
        // The marks and the sync time are filled in so that the later check for empty values means
        // something.
        run(store.recordMarks(folders.back(), 10, 3, 500, 77));
        run(store.markSynced(folders.back(), 42));
    }
    constexpr int letterCount = 2000;
    std::vector<std::vector<IncomingPlacement>> batches(folders.size());
    std::vector<std::int64_t> nextUID(folders.size(), 1);
    std::vector<std::pair<std::int64_t, std::int64_t>> secondCopies; // folder index, UID
    // Queues letter i for folder f under that folder's next UID and returns the UID. Nothing
    // reaches the store until the batches are inserted.
    const auto add = [&](int i, std::size_t f) {
        const Letter l = letter(i);
        IncomingPlacement p;
        p.uid = nextUID[f]++;
        p.flags = {i % 2 == 0, i % 5 == 0, false};
        // The files do not contain this identity, so the rebuild has to find another one from the
        // Message-ID or the file's location.
        p.identity = "gm:" + std::to_string(i);
        p.headers = readHeaderFields(bytes(l.whole));
        p.sentAt =
            p.headers.date ? std::chrono::duration<double>(p.headers.date->time_since_epoch()).count() : 0;
        // The size is that of the whole text even where just the header block is kept, and the
        // rebuild must still give it back.
        p.size = std::int64_t(l.whole.size());
        if (l.state != ByteState::none)
            p.headerBlock = bytes(l.header);
        batches[f].push_back(std::move(p));
        return batches[f].back().uid;
    };
    for (int i = 1; i <= letterCount; ++i) {
        const std::size_t f = std::size_t(i) % folders.size();
        add(i, f);
        // The step is 1 + (i / 4) % 6, from 1 to 6 among seven folders, so the copy never lands in
        // its home folder. Letter 4 lives in folder 4 and steps 2 on, to folder 6.
        if (i % 4 == 0) // a copy in another folder: a hard link of the same file
            add(i, (f + 1 + std::size_t(i / 4) % (folders.size() - 1)) % folders.size());
        // This copy never meets the one above: for a multiple of 36 that one lies 1 or 4 folders
        // on, this one 3.
        if (i % 9 == 0)
            add(i, (f + 3) % folders.size());
        if (i % 11 == 0) // a second copy in the same folder: a message and file of its own
            secondCopies.emplace_back(f, add(i, f));
    }
    for (std::size_t f = 0; f < folders.size(); ++f)
        run(seeding.insert(batches[f], folders[f], nullptr));
    // Whole messages written in one transaction, as many store writes would leave them.
    database->writer().writeNow([&](Connection& db) {
        for (const auto& message : RecordRows::fetchAll<MessageRecord>(db)) {
            // Skips the three characters of the gm: prefix. The parse stops at a #, so the second
            // copy's identity, such as gm:11#5, still gives letter 11.
            const int i = std::stoi(message.identity.substr(3));
            const Letter l = letter(i);
            if (l.state != ByteState::full)
                continue;
            // All places of the message go into one write, so that its copies remain links to one
            // file.
            std::vector<MailTree::Placement> places;
            for (const auto& file : MailStore::placedFiles(*message.id, db))
                places.push_back(file.file);
            seedingTree.write(bytes(l.whole), false, places);
            // The tree write changes files only, so the row has to be brought into line here.
            MailStore::setByteState(ByteState::full, *message.id, db);
        }
    });

    // What the rebuild is to give, from the rows and the files as they stand.
    Model expected;
    std::size_t fileCount = 0;
    {
        // The rebuild names a message without a Message-ID by where it first meets the file, so
        // the expectation needs the same walk order. The map's size before each insertion numbers
        // the directories 0, 1, 2 and so on.
        std::map<std::string, std::size_t> order; // folder directory -> place in the tree's walk
        for (const auto& listing : tree.enumerate("me@x.org"))
            order.emplace(listing.directory, order.size());
        struct Source {
            std::size_t order;
            std::string path;
            std::int64_t uidValidity, uid;
        };
        // Keyed by file number, so hard links fall together into one entry.
        std::map<std::uint64_t, Source> firstOfFile;
        std::map<std::uint64_t, std::string> identityOfFile;
        std::map<std::int64_t, MessageRecord> originals;
        for (auto& message : messages())
            originals.emplace(*message.id, message);
        for (std::size_t f = 0; f < folders.size(); ++f) {
            const auto folder = *folderRow(folders[f]);
            for (const auto& placement : placements(folders[f])) {
                const MailTree::Placement place{{"me@x.org", *folder.directory}, placement.uid};
                const auto state = tree.state(place);
                // A copy without a file cannot come back, so it is left out of the expectation.
                if (state == ByteState::none)
                    continue;
                const auto file = tree.fileURL(place, state == ByteState::headers);
                const std::uint64_t number = *MailTree::fileNumber(file);
                const Source source{order.at(*folder.directory), folder.path, *folder.uidValidity,
                                    placement.uid};
                auto [first, isFirst] = firstOfFile.emplace(number, source);
                // This loop follows the paths list, not the tree's walk, so a later hit can still
                // be the earlier place. The smaller walk position wins, then the smaller UID.
                if (!isFirst &&
                    std::tie(source.order, source.uid) < std::tie(first->second.order, first->second.uid))
                    first->second = source;
                const auto& original = originals.at(placement.messageID);
                // Takes over just what the files can give back, leaving out the preview. The
                // account is still the old one and is replaced once the new database has made its
                // own.
                MessageRecord message(account, "", std::nullopt,
                                      {original.messageIDHeader, original.references, original.subject,
                                       original.senderName, original.senderAddress, original.recipients,
                                       original.copyRecipients, std::nullopt},
                                      original.sentAt, original.size, std::nullopt);
                message.byteState = state;
                message.identity = MessageIdentity::of(std::nullopt, original.messageIDHeader, "", 0, 0);
                // Without a usable Message-ID the name depends on the first place of the file,
                // which is known only after the loop. Until then the file number serves as a
                // unique key.
                if (message.identity.starts_with("uid:"))
                    message.identity = "file:" + std::to_string(number);
                identityOfFile[number] = message.identity;
                // Second copies in one folder were messages of their own, but with a Message-ID
                // they meet here in one entry, as for letter 11. Without one, as for letter 110,
                // each file remains its own message.
                auto& entry = expected[message.identity];
                if (!entry.copies.empty()) {
                    EXPECT_EQ(entry.message, message) << "copies of one message hold alike files";
                }
                entry.message = message;
                entry.copies.insert({folder.path, placement.uid});
            }
        }
        // A message without a Message-ID is named by where the walk first finds its file.
        for (const auto& [number, identity] : identityOfFile) {
            if (!identity.starts_with("file:"))
                continue;
            const auto& first = firstOfFile.at(number);
            // A map's key cannot be changed in place, so the node is taken out, renamed and put
            // back. The key and the identity inside the message must change together.
            auto entry = expected.extract(identity);
            entry.key() = entry.mapped().message.identity =
                MessageIdentity::location(first.path, first.uidValidity, first.uid);
            expected.insert(std::move(entry));
        }
        fileCount = firstOfFile.size();
    }
    // The 117 multiples of 17 among the 2000 letters leave no file, so around 1883 messages should
    // remain. The bound keeps the comparison from passing on almost nothing.
    ASSERT_GT(expected.size(), 1700u);
    ASSERT_FALSE(secondCopies.empty());

    // The database is closed before its files are removed. From here on seeding, and helpers that
    // go through this pointer such as rows, must not be used.
    database.reset();
    // SQLite can hold committed data in the -wal file, so all three files must go for the new
    // database to start empty.
    for (const char* suffix : {"", "-wal", "-shm"})
        std::filesystem::remove(directory.path() / (std::string("mail.sqlite") + suffix));
    MailDatabase fresh(directory.path() / "mail.sqlite", tree);
    MailStore rebuilt(fresh, tree);
    const auto newAccount = *run(rebuilt.addAccount(AccountRecord::gmail("me@x.org", 0))).id;
    for (auto& [identity, entry] : expected)
        entry.message.accountID = newAccount;
    *reads = 0;

    run(rebuilt.rebuildAccount(newAccount, reader));

    EXPECT_EQ(*reads, int(fileCount)) << "each file's headers read once";
    const auto folderRows = run(rebuilt.folders(newAccount));
    ASSERT_EQ(folderRows.size(), paths.size());
    for (const auto& folder : folderRows) {
        SCOPED_TRACE(folder.path);
        const auto f = std::size_t(std::find(paths.begin(), paths.end(), folder.path) - paths.begin());
        ASSERT_LT(f, paths.size());
        // For a path without a slash, rfind gives npos and adding 1 wraps to 0, so the whole path
        // is taken as the name.
        EXPECT_EQ(folder.name, folder.path.substr(folder.path.rfind('/') + 1));
        EXPECT_EQ(folder.directory, folder.path);
        EXPECT_EQ(folder.uidValidity, std::int64_t(1000 + f));
        EXPECT_EQ(folder.role, f == 0 ? std::optional(FolderRole::inbox) : std::nullopt);
        // Seeding set several of these marks, so a value found here would have outlived the
        // deleted database.
        EXPECT_FALSE(folder.syncedAt || folder.uidNext || folder.highestModSeq || folder.serverCount ||
                     folder.serverUnread || folder.delimiter);
    }
    const Model actual = model(fresh);
    // The sizes reveal extra messages; the loop below finds missing or differing ones.
    EXPECT_EQ(actual.size(), expected.size());
    for (const auto& [identity, entry] : expected) {
        SCOPED_TRACE(identity);
        const auto found = actual.find(identity);
        ASSERT_NE(found, actual.end());
        EXPECT_EQ(found->second, entry);
    }
}

} // namespace

namespace {

TEST_F(MailStoreRebuildTest, AHeaderBlockGivesBackTheSizeOfItsWholeMessage) {
    const auto inbox = openFolder("INBOX");
    auto arrived = incoming(1, "mid:<a@x.org>", 0, headerText("A", "<a@x.org>"));
    // Far larger than the header block, so the expected size cannot be the length of the partial
    // file.
    arrived.size = 7496;
    auto fetched = incoming(2, "mid:<b@x.org>");
    fetched.size = 12000;
    insert(inbox, {arrived, fetched});
    // The second message goes from no file to a whole one and then back to its header block. Its
    // size of 12000 is not the length of the text stored here, so it must survive both steps.
    run(store.storeMessage(bytes(wholeText("B", "<b@x.org>")), "", false, messageID("mid:<b@x.org>")));
    run(store.replaceWithHeaderBlock(bytes(headerText("B", "<b@x.org>")), messageID("mid:<b@x.org>")));

    rebuildFolder(inbox);

    EXPECT_EQ(messageWithIdentity("mid:<a@x.org>")->size, 7496) << "an arrived header block";
    EXPECT_EQ(messageWithIdentity("mid:<b@x.org>")->size, 12000) << "a pruned whole message";
    EXPECT_EQ(messageWithIdentity("mid:<b@x.org>")->byteState, ByteState::headers);
}

TEST_F(MailStoreRebuildTest, TwoMarkersNamingOnePathMakeOneFolderOfTheDirectoryHoldingMoreFiles) {
    const auto work = openFolder("Work");
    insert(work, {incoming(2, "mid:<b@x.org>", 0, headerText("B", "<b@x.org>"))});
    // Both markers give the same path and UIDVALIDITY, so only the number of files can decide: one
    // in Work against none in Twin.
    tree.makeFolder(folder("Twin"), {"Work", 100}); // walked first, holding nothing

    run(store.rebuildAccount(account, reader));

    const auto folders = run(store.folders(account));
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_EQ(folders.front().directory, "Work");
    EXPECT_EQ(placements(*folders.front().id).size(), 1u);
    EXPECT_TRUE(tree.listing(folder("Twin"))) << "the other directory is left as it is";
}

} // namespace
