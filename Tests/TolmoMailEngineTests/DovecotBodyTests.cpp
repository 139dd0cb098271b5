// Whole messages from the real Dovecot: what a body fetch sends on a connection that has its folder open,
// and which messages the backfill fills and the pruner keeps when their Date headers and their arrival on
// the server tell different times.

#include "DovecotEngineFixture.h"
#include "TolmoCommon/SettingsKey.h"
#include "UnpausedClock.h"

#include <set>
#include <stdexcept>

namespace tolmo::testing {
namespace {

struct DovecotBodyTest : DovecotEngineFixture {
    MessageEntry entry(const FolderRecord& folder, std::int64_t uid) {
        for (const auto& placement : placements(*folder.id))
            if (placement.uid == uid)
                return *run(store.entry(*placement.id));
        throw std::out_of_range("no copy at UID " + std::to_string(uid) + " in " + folder.path);
    }
};

// The EXAMINE and UID FETCH commands, each cut to its first two words and, for an EXAMINE, its folder.
std::vector<std::string> opensAndFetches(const std::vector<std::string>& commands) {
    std::vector<std::string> kept;
    for (const auto& command : commands) {
        if (command.starts_with("EXAMINE "))
            kept.push_back(command.substr(0, command.find(' ', 8)));
        else if (command.starts_with("UID FETCH ") && command.find("BODY.PEEK[]") != std::string::npos)
            kept.push_back("UID FETCH");
    }
    return kept;
}

TEST_F(DovecotBodyTest, BodiesOfAFolderTheConnectionHasOpenAreFetchedWithoutAnotherExamine) {
    createFolder("Bodies-Open");
    for (const char* subject : {"open-a", "open-b", "open-c"})
        deliver("Bodies-Open", subject);
    deliver("INBOX", "open-elsewhere");
    sync();
    const FolderRecord folder = storedFolders().at("Bodies-Open");
    const FolderRecord inbox = storedFolders().at("INBOX");
    const AccountRecord account = storedAccount();
    takeCommands();

    for (const std::int64_t uid : storedUIDs(folder))
        ASSERT_TRUE(run(engine->fetchBody(entry(folder, uid), folder, account))) << uid;
    ASSERT_TRUE(run(engine->fetchBody(entry(inbox, *storedUIDs(inbox).rbegin()), inbox, account)));
    const std::int64_t first = *storedUIDs(folder).begin();
    ASSERT_TRUE(run(engine->fetchBody(entry(folder, first), folder, account)));

    EXPECT_EQ(opensAndFetches(takeCommands()),
              (std::vector<std::string>{"EXAMINE Bodies-Open", "UID FETCH", "UID FETCH", "UID FETCH",
                                        "EXAMINE INBOX", "UID FETCH", "EXAMINE Bodies-Open", "UID FETCH"}))
        << "the folder opened once for as long as it stays open";
    for (const std::int64_t uid : storedUIDs(folder))
        EXPECT_EQ(entry(folder, uid).message.byteState, ByteState::full) << uid;
}

TEST_F(DovecotBodyTest, MailThatArrivedInTheWindowIsBackfilledAndKeptWhateverItsDateHeaderSays) {
    // Imported this week with the Date headers of long ago, beside mail that arrived before the window
    // with a Date header inside it.
    createFolder("Imported");
    const char* longAgo = "Wed, 1 Jan 1997 09:00:00 +0000";
    std::set<std::int64_t> imported;
    for (const char* subject : {"imported-a", "imported-b", "imported-c"})
        imported.insert(deliver("Imported", subject, recently, longAgo));
    const std::int64_t early =
        deliver("Imported", "arrived-early", now - 24h * 120, "Mon, 9 Mar 2026 10:00:00 +0000");
    settings.set(std::int64_t{1}, SettingsKey::mailCacheMonths);
    sync();
    const FolderRecord folder = storedFolders().at("Imported");
    ASSERT_EQ(storedUIDs(folder), imported) << "the header sync lists the window by arrival";

    UnpausedClock clock;
    run(BodyBackfill(store, engine, depth, clock).run(storedAccount()));
    run(pruner.pruneBytesOutsideWindow(accountID));

    for (const std::int64_t uid : imported)
        EXPECT_EQ(entry(folder, uid).message.byteState, ByteState::full) << uid;

    // A wider window brings the early arrival in and fills it; narrowed again, the pruner takes back its
    // body alone, though its Date header lies inside the window.
    settings.set(std::int64_t{12}, SettingsKey::mailCacheMonths);
    sync();
    run(BodyBackfill(store, engine, depth, clock).run(storedAccount()));
    ASSERT_EQ(entry(folder, early).message.byteState, ByteState::full);
    settings.set(std::int64_t{1}, SettingsKey::mailCacheMonths);
    run(pruner.pruneBytesOutsideWindow(accountID));

    EXPECT_EQ(entry(folder, early).message.byteState, ByteState::headers);
    for (const std::int64_t uid : imported)
        EXPECT_EQ(entry(folder, uid).message.byteState, ByteState::full) << uid;
}

TEST_F(DovecotBodyTest, ImportedMailStoredBeforeArrivalsWereKeptIsDatedByTheNextPassAndBackfilled) {
    createFolder("Imported-Undated");
    std::set<std::int64_t> imported;
    for (const char* subject : {"undated-a", "undated-b", "undated-c"})
        imported.insert(deliver("Imported-Undated", subject, recently, "Wed, 1 Jan 1997 09:00:00 +0000"));
    settings.set(std::int64_t{1}, SettingsKey::mailCacheMonths);
    sync();
    const FolderRecord folder = storedFolders().at("Imported-Undated");
    ASSERT_EQ(storedUIDs(folder), imported);
    // As a store upgraded from before arrivals were kept holds them: judged by their Date header alone,
    // the backfill passes them over.
    database->writer().writeNow([&folder](Connection& db) {
        db.execute("UPDATE message SET arrivedAt = NULL\n"
                   "WHERE id IN (SELECT messageID FROM placement WHERE folderID = ?)",
                   *folder.id);
    });
    UnpausedClock clock;
    run(BodyBackfill(store, engine, depth, clock).run(storedAccount()));
    for (const std::int64_t uid : imported)
        ASSERT_EQ(entry(folder, uid).message.byteState, ByteState::headers) << uid;
    takeCommands();

    // The upgraded application's first pass opens every folder.
    const auto restarted = [this] {
        return std::make_shared<MailSyncEngine>(context.get_executor(), store, lookup, depth,
                                                [this] { return now; });
    };
    run(restarted()->sync(storedAccount()));
    const auto datingFetches = [](const std::vector<std::string>& commands) {
        return std::count_if(commands.begin(), commands.end(), [](const std::string& command) {
            return command.starts_with("UID FETCH ") && command.ends_with(" (UID INTERNALDATE)");
        });
    };
    EXPECT_EQ(datingFetches(takeCommands()), 1) << "the whole window dated by one fetch";
    run(BodyBackfill(store, engine, depth, clock).run(storedAccount()));
    run(pruner.pruneBytesOutsideWindow(accountID));

    for (const std::int64_t uid : imported)
        EXPECT_EQ(entry(folder, uid).message.byteState, ByteState::full) << uid;
    run(restarted()->sync(storedAccount()));
    EXPECT_EQ(datingFetches(takeCommands()), 0) << "nothing left to date";
}

// A disk that fills while a large message streams in fails that fetch, and the connection it came on goes
// on serving: the next fetch on it gets its own message whole, not the rest of the one cut short.
TEST_F(DovecotBodyTest, AWriteThatFailsMidMessageLeavesTheConnectionServing) {
    createFolder("Bodies-Full");
    std::string large =
        "Subject: large\r\nMessage-ID: <large@x.org>\r\nDate: Mon, 2 Mar 2026 10:00:00 +0000\r\n\r\n";
    while (large.size() < 2 * 1024 * 1024)
        large += "A line of a long report, one of many thousands, each ending in CR LF.\r\n";
    auto append = [&](imap::MailServerWriter& writer) -> boost::asio::awaitable<std::optional<std::int64_t>> {
        co_return co_await writer.append(imap::Bytes(large.begin(), large.end()), "Bodies-Full", {},
                                         recently);
    };
    const std::int64_t largeUID =
        run(otherConnection->withWriterValue<std::optional<std::int64_t>>("Bodies-Full", append)).value();
    const std::int64_t smallUID = deliver("Bodies-Full", "small-after");
    sync();
    const FolderRecord folder = storedFolders().at("Bodies-Full");

    // Full after the first pieces.
    struct FillingDisk : FileCalls {
        mutable int piecesLeft = 3;
        void appendToFile(int file, std::span<const std::uint8_t> bytes,
                          const std::filesystem::path& path) const override {
            if (piecesLeft-- <= 0)
                throwFileError(ENOSPC, "cannot write a file", path);
            FileCalls::appendToFile(file, bytes, path);
        }
    };
    const FillingDisk calls;
    const MailStore fullStore(*database, MailTree(tree.root(), calls));
    const auto fullEngine = std::make_shared<MailSyncEngine>(context.get_executor(), fullStore, lookup, depth,
                                                             [this] { return now; });
    EXPECT_THROW(run(fullEngine->storeBody(entry(folder, largeUID), folder, storedAccount())),
                 std::filesystem::filesystem_error);
    EXPECT_EQ(entry(folder, largeUID).message.byteState, ByteState::headers);

    const auto small = run(engine->fetchBody(entry(folder, smallUID), folder, storedAccount()));
    ASSERT_TRUE(small);
    EXPECT_NE(std::string(small->begin(), small->end()).find("small-after"), std::string::npos);
    const auto whole = run(engine->fetchBody(entry(folder, largeUID), folder, storedAccount()));
    ASSERT_TRUE(whole);
    EXPECT_TRUE(std::string(whole->begin(), whole->end()) == large)
        << whole->size() << " of " << large.size() << " bytes";
}

} // namespace
} // namespace tolmo::testing
