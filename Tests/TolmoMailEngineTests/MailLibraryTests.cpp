/*
 * Runs a whole MailLibrary over an in-memory server, a store, a clock the tests move by hand and
 * scripted watches. Some tests start the library and then wait with runUntil until its background
 * work shows in accounts(), folders(), health() or syncing(); others call the engine directly and
 * never start it. Input comes from three sides: messages and errors placed on the server, reports
 * from the inbox watch, and the wake stream. Since the library works in the background, a test
 * first waits for a sign that the work has begun, such as a second folder listing, and then for
 * syncing() to be empty.
 */
#include "MainQueueBinding.h"
#include "ScriptedFolderWatch.h"
#include "TimedEngineFixture.h"
#include "TolmoIMAP/Connection/IMAPErrors.h"
#include "TolmoMail/Engine/BodyBackfill.h"
#include "TolmoMail/Engine/MailLibrary.h"

using namespace tolmo;
using namespace tolmo::testing;
using imap::IMAPConnectionFailure;
using imap::IMAPSessionError;

namespace {

struct MailLibraryTest : TimedEngineFixture {
    // Declared ahead of the library, so it is set up first and destroyed after it.
    MainQueueBinding mainQueue{context};
    std::shared_ptr<AccountHealth> health = std::make_shared<AccountHealth>(context.get_executor());
    // Every account gets the fixture's one server, so what the library does to an account's server
    // can be read from it directly.
    std::shared_ptr<MailServers> servers =
        std::make_shared<MailServers>([this](const AccountRecord&) { return server; });
    ScriptedWatches watches;
    // The library takes the first half, the stream it listens to. The second half stays here so
    // that a test can send a wake.
    std::pair<MailLibrary::Wakes, MailLibrary::Wakes::Continuation> wakes = MailLibrary::Wakes::make();
    std::vector<std::string> tokensAsked;
    std::shared_ptr<MailLibrary> library = std::make_shared<MailLibrary>(
        MailLibrary::Parts{store, servers,
                           [this](std::string address) -> boost::asio::awaitable<std::string> {
                               tokensAsked.push_back(address);
                               co_return "token";
                           },
                           settings, health, std::move(wakes.first), clock, [this] { return now; },
                           watches.maker(), context.get_executor()});
    int changes = 0;
    // Declared after both changes and library, so the subscription ends before the counter it
    // writes to and the library it listens to are gone.
    ChangeSignal::Subscription subscription = library->changes().subscribe([this] { ++changes; });

    // The destructor body runs before any member is destroyed, so the library is told to stop
    // while the callbacks into this fixture still have something to refer to.
    ~MailLibraryTest() override { library->stop(); }

    // Started, and run until the first sync of every account has ended and its watches are applied.
    void startAndSettle() {
        library->start();
        runUntil([&] { return library->accountsRead(); });
        runUntil([&] { return library->syncing().empty() && allReached(); });
        runUntil([&] { return library->folders().size() == library->storedAccounts().size(); });
    }
    // A failed attempt counts too, since anything but notTried will do. Without accounts the
    // answer is true.
    bool allReached() const {
        for (const auto& stored : library->storedAccounts())
            if (!library->health().contains(stored.id) ||
                library->health().at(stored.id).reach.kind() == AccountReach::Kind::notTried)
                return false;
        return true;
    }
    // An account whose inbox holds one message, synced: its id, the message's UID and the store's entries
    // of what lacks its bytes (the one header block).
    struct SyncedInbox {
        std::int64_t id;
        std::int64_t uid;
        std::vector<MessageEntry> entries;
    };
    // Syncs through the engine and never calls start(), so the test does not set off the library's
    // own background work and the message keeps lacking its body.
    SyncedInbox syncedInboxOfOneMessage() {
        const std::int64_t id = addAccount();
        addServerFolder("INBOX", 7, FolderRole::inbox);
        const auto uid = addDatedMessage("INBOX", 1);
        run(library->engine()->sync(account(id)));
        return {id, uid, run(store.messagesLackingBytes(id, std::nullopt, 10))};
    }
    // Gives -1 for a path the account does not have, which cannot be mistaken for an empty
    // folder's 0. The account itself must already be in folders(), or at() throws.
    int totalOf(std::int64_t accountID, const std::string& path) {
        for (const auto& summary : library->folders().at(accountID))
            if (summary.folder.path == path)
                return summary.totalCount;
        return -1;
    }
};

} // namespace

TEST_F(MailLibraryTest, StartSyncsEachAccountOnceBackfillsAndFollowsIdle) {
    const std::int64_t id = addAccount();
    addServerFolder("INBOX", 7, FolderRole::inbox);
    addDatedMessage("INBOX", 1);
    addDatedMessage("INBOX", 2);
    library->start();
    library->start();
    // Calls start() for the third time. The single folder listing below shows that the later calls
    // began no second pass.
    startAndSettle();
    EXPECT_EQ(server->count(Operation::listFolders), 1)
        << "one pass at start, however often start() is called";
    EXPECT_EQ(library->health().at(id).reach, AccountReach::reached());
    runUntil([&] { return totalOf(id, "INBOX") == 2; });
    EXPECT_GT(changes, 0);

    // The backfill found nothing before the sync stored the headers; at its next turn it takes both
    // bodies, newest first, 0.4 s apart. The schedule naps beside it.
    runUntil([&] { return clock.sleeperCount() == 2; });
    EXPECT_TRUE(bodiesAsked().empty());
    advance(BodyBackfill::whenIdle, 2);
    EXPECT_EQ(bodiesAsked(), std::vector<std::int64_t>{2});
    advance(BodyBackfill::betweenMessages, 2);
    EXPECT_EQ(bodiesAsked(), (std::vector<std::int64_t>{2, 1}));
    for (const auto& message : messages())
        EXPECT_EQ(message.byteState, ByteState::full);

    // The inbox is watched; a message delivered meanwhile is synced when the watch says the folder moved.
    ASSERT_TRUE(watches.latest.contains("INBOX"));
    // The clock stands still from here on, so it is the moved report and not the schedule that
    // brings in the third message.
    addDatedMessage("INBOX", 3);
    run(watches.latest.at("INBOX")->report(IdleReport::moved()));
    runUntil([&] { return totalOf(id, "INBOX") == 3; });
}

TEST_F(MailLibraryTest, HealthCarriesTheSentencesOfFailedSyncsAndOfARefusedIdle) {
    struct Case {
        const char* name;
        std::exception_ptr error;
        std::string sentence;
    };
    // A refused sign-in is given as a sentence of its own, while a connection failure is put
    // behind "Could not get new mail:".
    const Case cases[] = {
        {"refused sign-in",
         std::make_exception_ptr(IMAPSessionError::signInRefused("[AUTHENTICATIONFAILED] no")),
         "The mail server refused the sign-in."},
        {"unreachable host", std::make_exception_ptr(IMAPConnectionFailure::unreachable("no route to host")),
         "Could not get new mail: The mail server could not be reached."},
    };
    const std::int64_t id = addAccount();
    addServerFolder("INBOX", 7, FolderRole::inbox);
    startAndSettle();
    for (const auto& [name, error, sentence] : cases) {
        SCOPED_TRACE(name);
        // The error strikes once. The first syncAll fails on it, and the second finds the server
        // working again.
        server->inject(Operation::lend, error);
        run(library->syncAll());
        runUntil([&] { return library->health().at(id).reach.kind() == AccountReach::Kind::failed; });
        EXPECT_EQ(library->health().at(id).reach, AccountReach::failed(sentence));
        // A good sync replaces the failed state with reached, so each case starts from a healthy
        // account and cannot pass on the sentence of the one before.
        run(library->syncAll());
        runUntil([&] { return library->health().at(id).reach == AccountReach::reached(); });
    }
    // The first entry belongs to the refused sign-in. The log names the type of the error and
    // hides its text, while the readable sentence goes to health.
    EXPECT_EQ(logged("MailLibrary").front(), "sync failed: IMAPMailServer.SessionError <private>");

    run(watches.latest.at("INBOX")->report(IdleReport::watching()));
    runUntil([&] { return library->health().at(id).watch == AccountWatch::watching(); });
    // Reach and watch are kept apart in an account's health: the refused IDLE changes the watch,
    // after the syncs above have left reach at reached.
    run(watches.latest.at("INBOX")->report(
        IdleReport::ended(std::make_exception_ptr(IMAPSessionError::idleUnavailable()))));
    runUntil([&] { return library->health().at(id).watch.kind() == AccountWatch::Kind::unavailable; });
    EXPECT_EQ(library->health().at(id).watch, AccountWatch::unavailable("the server offers no IDLE."));
}

TEST_F(MailLibraryTest, RawMessageHandsOutWholeMessagesOnly) {
    const auto [id, uid, entries] = syncedInboxOfOneMessage();
    ASSERT_EQ(entries.size(), 1u);
    // Forgets the calls made by the first sync, so that the body requests counted below are those
    // of rawMessage.
    server->clearCalls();

    // Only the header block is held: the message comes from the server, whole, and is kept.
    auto fetched = run(library->rawMessage(entries.front()));
    ASSERT_TRUE(fetched);
    EXPECT_EQ(*fetched, server->message("INBOX", uid).bytes);
    EXPECT_EQ(bodiesAsked(), std::vector<std::int64_t>{uid});
    // The entry is the same one as before and still describes a message without its body. The
    // answer has to come from what the store holds now, so the count of body requests stays at 1.
    EXPECT_EQ(run(library->rawMessage(entries.front())), fetched) << "from the store this time";
    EXPECT_EQ(bodiesAsked().size(), 1u);

    auto gone = entries.front();
    gone.placement.folderID = 9999;
    // The message id is changed along with the folder id because the real message is now whole in
    // the store and could be answered from there. With neither to be found the result is empty and
    // nothing is thrown.
    gone.message.id = 9999;
    EXPECT_EQ(run(library->rawMessage(gone)), std::nullopt) << "a copy whose folder is gone";
}

TEST_F(MailLibraryTest, ItsActionsWriteToTheAccountsServer) {
    const auto [id, uid, entries] = syncedInboxOfOneMessage();
    ASSERT_EQ(entries.size(), 1u);

    auto flagging =
        library->actions().setFlag(imap::MessageFlag::flagged, true, entries.front(), account(id));
    // The action hands back a result to wait for. Once it is done the flag must be on the server's
    // own copy, which is what the next line reads.
    run(flagging.value());
    EXPECT_TRUE(server->message("INBOX", uid).flags.isFlagged);
}

TEST_F(MailLibraryTest, LookupsAndSidebarFoldersFollowTheStore) {
    const std::int64_t id = addAccount();
    for (const auto& [path, role] :
         std::vector<std::pair<std::string, std::optional<FolderRole>>>{{"mail10", std::nullopt},
                                                                        {"Trash", FolderRole::trash},
                                                                        {"mail2", std::nullopt},
                                                                        {"Sent", FolderRole::sent},
                                                                        {"INBOX", FolderRole::inbox}})
        addServerFolder(path, 7, role);
    // The server lists this folder as well, with no role and false as its last field, and the
    // sidebar has to leave it out.
    server->addFolder({"[Gmail]", "[Gmail]", "/", std::nullopt, false}, 1);
    startAndSettle();
    std::vector<std::string> paths;
    for (const auto& summary : library->sidebarFolders(id))
        paths.push_back(summary.folder.path);
    // Folders with a role come first, the inbox leading, and the rest follow by name with numbers
    // compared as numbers: mail2 stands before mail10, where a plain text comparison would put
    // mail10 first.
    EXPECT_EQ(paths, (std::vector<std::string>{"INBOX", "Sent", "Trash", "mail2", "mail10"}));
    // An id that belongs to no account gives an empty list here and an empty optional from
    // account(), not an exception.
    EXPECT_TRUE(library->sidebarFolders(id + 1).empty());
    ASSERT_EQ(library->storedAccounts().size(), 1u);
    EXPECT_EQ(library->account(id)->address, "me@x.org");
    EXPECT_EQ(library->account(id + 1), std::nullopt);
    const auto inbox = library->sidebarFolders(id).front().folder;
    EXPECT_EQ(library->folder(*inbox.id), inbox);

    EXPECT_EQ(run(library->accessToken(*library->account(id))), "token");
    EXPECT_EQ(tokensAsked, std::vector<std::string>{"me@x.org"});
}

TEST_F(MailLibraryTest, OpenedListsMoveTheWatches) {
    addAccount();
    for (const std::string path : {"INBOX", "A", "B", "C", "D"})
        addServerFolder(path, 7, path == "INBOX" ? std::optional(FolderRole::inbox) : std::nullopt);
    startAndSettle();
    // The path is enough to find a folder because there is one account. An unknown path gives 0.
    auto idOf = [&](const std::string& path) {
        for (const auto& [accountID, summaries] : library->folders())
            for (const auto& summary : summaries)
                if (summary.folder.path == path)
                    return *summary.folder.id;
        return std::int64_t{0};
    };
    for (const std::string path : {"D", "C", "B", "A"})
        run(library->noteOpened(MailListScope::folder(idOf(path))));
    watches.journal->clear();
    // Before this the inbox, A, B and C are watched, A being the newest. Opening D again makes it
    // the newest, so C gives up its slot.
    run(library->noteOpened(MailListScope::folder(idOf("D"))));
    EXPECT_EQ(*watches.journal, (std::vector<std::string>{"start D", "stop C"}));
    watches.journal->clear();
    run(library->noteOpened(MailListScope::unified(FolderRole::trash)));
    EXPECT_TRUE(watches.journal->empty()) << "a role no folder has opens nothing";
}

TEST_F(MailLibraryTest, ARebuiltFolderHasItsAccountSyncedAgain) {
    const std::int64_t id = addAccount();
    addServerFolder("INBOX", 7, FolderRole::inbox);
    addDatedMessage("INBOX", 1);
    startAndSettle();
    const auto inbox = library->sidebarFolders(id).front().folder;
    run(library->rebuild(*inbox.id));
    // The listing made at start was the first, so a count of 2 proves that the rebuild set off
    // another sync. Waiting for syncing() alone could succeed before that sync began.
    runUntil([&] { return server->count(Operation::listFolders) == 2; });
    runUntil([&] { return library->syncing().empty(); });
    // The rebuilt folder holds its one message again: neither lost nor stored twice.
    EXPECT_EQ(totalOf(id, "INBOX"), 1);
}

TEST_F(MailLibraryTest, AWakeSyncsEveryAccount) {
    addAccount();
    addServerFolder("INBOX", 7, FolderRole::inbox);
    startAndSettle();
    wakes.second.yield({});
    runUntil([&] { return server->count(Operation::listFolders) == 2; });
    runUntil([&] { return library->syncing().empty(); });
}

TEST_F(MailLibraryTest, AnAccountThatLeavesHasItsServerClosedAndKeepsItsFolders) {
    const std::int64_t id = addAccount();
    addServerFolder("INBOX", 7, FolderRole::inbox);
    startAndSettle();
    // The account is removed in the store and the library is not told. It has to notice by itself,
    // which is why the effects are waited for.
    run(store.removeAccount(id));
    runUntil([&] { return library->accounts().empty(); });
    runUntil([&] { return watches.journal->back() == "stop INBOX"; });
    // An empty session serves as a probe: a closed server throws instead of lending one.
    EXPECT_THROW(
        run(server->withSession([](imap::MailServerSession&) -> boost::asio::awaitable<void> { co_return; })),
        IMAPSessionError);
    EXPECT_TRUE(library->folders().contains(id));
}

TEST_F(MailLibraryTest, CloseLetsTheWatchesGoAndClosesTheServers) {
    addAccount();
    addServerFolder("INBOX", 7, FolderRole::inbox);
    startAndSettle();
    // Nothing is waited for after close(), so the watches must have stopped and the server must be
    // closed by the time it returns.
    run(library->close());
    EXPECT_EQ(watches.journal->back(), "stop INBOX");
    EXPECT_EQ(logged("MailIdleCoordinator").back(), "all 1 watching connections let go");
    EXPECT_THROW(
        run(server->withSession([](imap::MailServerSession&) -> boost::asio::awaitable<void> { co_return; })),
        IMAPSessionError);
}
