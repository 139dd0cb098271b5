/*
 * Runs one folder's sync against a test mail server and checks both ends: which UIDs were asked
 * for by which operation, and what the store and the message files hold afterwards. The fixture's
 * helper reads the folder record afresh and builds a new FolderSync for each run, so one run
 * affects the next only through what the store and the server kept. The usual course is to fill
 * the server, sync, clear the recorded calls, change something and sync again. The choice of a
 * plan and the conversion of a fetched message are also tested directly, without a session.
 */
#include "EngineFixture.h"
#include "ScriptedMailServer.h"
#include "TolmoIMAP/Connection/IMAPErrors.h"
#include "TolmoMail/Engine/FolderSync.h"
#include "TolmoStore/MessageIdentity.h"

#include <boost/asio/detached.hpp>
#include <filesystem>
#include <future>

namespace tolmo::testing {
namespace {

using imap::FolderStatus;
using std::chrono::year;

// Both ends are included, so range(2, 251) holds 250 UIDs; a first above last gives an empty list.
std::vector<std::int64_t> range(std::int64_t first, std::int64_t last) {
    std::vector<std::int64_t> uids;
    for (std::int64_t uid = first; uid <= last; ++uid)
        uids.push_back(uid);
    return uids;
}

// The order in which header fetches are expected, newest first: descending(251, 152) is one piece
// of 100.
std::vector<std::int64_t> descending(std::int64_t first, std::int64_t last) {
    std::vector<std::int64_t> uids;
    for (std::int64_t uid = first; uid >= last; --uid)
        uids.push_back(uid);
    return uids;
}

struct FolderSyncTest : EngineFixture {
    // Must stay above inboxID: members are initialised in the order of their declaration, and the
    // next initialiser reads this one.
    std::int64_t accountID = addAccount();
    std::int64_t inboxID = addFolder(accountID, "INBOX", FolderRole::inbox);
    const std::chrono::system_clock::time_point recently = utc(year(2026) / 3 / 1, 9h);

    FolderSyncTest() { addServerFolder("INBOX", 7, FolderRole::inbox); }

    // Returns the UIDs the sync listed on the server, not the ones the store ends up holding; the
    // two differ when a copy lies outside the window. Without a status the sync has to rely on
    // what opening the folder tells it.
    std::set<std::int64_t> sync(std::int64_t folderID, std::optional<FolderStatus> status = std::nullopt) {
        FolderRecord record = folder(folderID);
        // Kept in a named variable because the coroutine reaches its captures through the lambda
        // object, which therefore has to live until run() returns.
        auto body = [&](imap::MailServerSession& session) -> boost::asio::awaitable<std::set<std::int64_t>> {
            FolderSync folderSync(session, store, pruner, depth, now);
            co_return co_await folderSync.run(record, status);
        };
        return run(server->withSessionValue<std::set<std::int64_t>>(body));
    }
    // Numbers the subjects on from what the server already holds, so a second call does not repeat
    // them: after two messages the next subject is m3.
    void addRecent(int count, MessageFlags flags = {}) {
        for (int i = 0; i < count; ++i)
            addServerMessage("INBOX", "m" + std::to_string(server->uids("INBOX").size() + 1), recently,
                             flags);
    }
    std::map<std::int64_t, MessageFlags> storedFlags(std::int64_t folderID) {
        return run(store.storedFlags(folderID));
    }
};

TEST_F(FolderSyncTest, AFirstSyncStoresEveryHeaderInTheWindowNewestFirstInHundreds) {
    // Takes UID 1, so the 250 recent messages get UIDs 2 to 251. Cut into hundreds from the top,
    // they make two full pieces and a last one of 50.
    addServerMessage("INBOX", "old", utc(year(2025) / 3 / 14, 23h));
    addRecent(250);

    auto listed = sync(inboxID);

    EXPECT_EQ(listed.size(), 250u);
    EXPECT_FALSE(listed.contains(1)) << "received a day before the window's UTC day";
    EXPECT_EQ(uidsAsked(Operation::fetchHeaders),
              (std::vector<std::vector<std::int64_t>>{descending(251, 152), descending(151, 52),
                                                      descending(51, 2)}));
    // No copy was held before, so there is nothing to reconcile, and neither identities nor flags
    // are asked for on their own.
    EXPECT_EQ(server->count(Operation::fetchIdentities), 0);
    EXPECT_EQ(server->count(Operation::fetchFlagsChangedSince) + server->count(Operation::fetchFlagsIn), 0);
    EXPECT_EQ(heldUIDs(inboxID), range(2, 251));
    auto inbox = folder(inboxID);
    EXPECT_EQ(inbox.uidValidity, 7);
    EXPECT_EQ(inbox.uidNext, 252);
    // The count is the server's own and includes the message outside the window: 251 here against
    // 250 copies held.
    EXPECT_EQ(inbox.serverCount, 251);
    EXPECT_EQ(inbox.syncedAt, std::chrono::duration<double>(now.time_since_epoch()).count());
    EXPECT_TRUE(std::filesystem::exists(tree.fileURL({{"me@x.org", *inbox.directory}, 251}, true)));
}

// While the store is busy, the next pieces are fetched and wait for it, up to a bound; then the fetching
// waits too. Everything fetched is stored, in order, once the store goes on.
TEST_F(FolderSyncTest, HeadersFetchedWhileTheStoreWritesWaitForItUpToABound) {
    addRecent(600);
    ScriptedMailServer scripted(server);
    // Holds back the first header fetch, which leaves time to occupy the store's writer before
    // there is a piece to write.
    scripted.hang(Operation::fetchHeaders, ScriptedMailServer::When::afterDoing);
    const FolderRecord record = folder(inboxID);
    auto body = [&](imap::MailServerSession& session) -> boost::asio::awaitable<std::set<std::int64_t>> {
        FolderSync folderSync(session, store, pruner, depth, now);
        co_return co_await folderSync.run(record, std::nullopt);
    };
    // Spawned with a future instead of passed to run(), because the test has to step the context
    // itself and look at the calls while the sync is still under way.
    auto syncing = boost::asio::co_spawn(context, scripted.withSessionValue<std::set<std::int64_t>>(body),
                                         boost::asio::use_future);
    const auto runUntil = [&](const std::function<bool()>& done) {
        const auto giveUp = std::chrono::steady_clock::now() + 10s;
        while (!done() && std::chrono::steady_clock::now() < giveUp) {
            // An io_context that ran out of work counts as stopped, and run_one_for would return
            // at once without this restart. The short wait below lets done() be asked again even
            // when no handler ran, as when the writer changes the state.
            context.restart();
            context.run_one_for(5ms);
        }
        ASSERT_TRUE(done()) << "the awaited state never came";
    };
    runUntil([&] { return scripted.isHanging(); });

    // The store's writer held up from the first piece on.
    std::promise<void> holding;
    std::promise<void> release;
    // Reports that the writer is occupied, then blocks it until the test sets release. Sharing the
    // future makes it, and so the lambda, copyable.
    auto hold = [&holding, released = release.get_future().share()](Connection&) {
        holding.set_value();
        released.wait();
    };
    boost::asio::co_spawn(context, database->writer().write(std::move(hold)), boost::asio::detached);
    // Taken once, outside the polled condition, because a second get_future on the same promise
    // throws.
    auto held = holding.get_future();
    runUntil([&] { return held.wait_for(0s) == std::future_status::ready; });
    // Let go only now that the writer is held; earlier, the first piece could be stored before the
    // block took effect.
    scripted.release();

    // The first piece is with the blocked writer and does not count as waiting, hence the 1. The
    // 600 messages make six pieces, so the bound has to stay below 6 for this test to show that
    // fetching stops.
    const int bound = 1 + int(FolderSync::mostWaiting / FolderSync::headerPiece);
    runUntil([&] { return server->count(Operation::fetchHeaders) == bound; });
    // Reaching the bound does not prove that fetching stops there, so the context is driven a
    // while longer to give one more fetch the chance to appear.
    const auto after = std::chrono::steady_clock::now() + 100ms;
    while (std::chrono::steady_clock::now() < after) {
        context.restart();
        context.run_one_for(5ms);
    }
    EXPECT_EQ(server->count(Operation::fetchHeaders), bound) << "the first piece, then as many as may wait";

    release.set_value();
    runUntil([&] { return syncing.wait_for(0s) == std::future_status::ready; });
    EXPECT_EQ(syncing.get().size(), 600u);
    EXPECT_EQ(heldUIDs(inboxID), range(1, 600));
    EXPECT_EQ(uidsAsked(Operation::fetchHeaders).size(), 6u);
    // The last piece ends at UID 1, so the pause neither skipped nor reordered a piece.
    EXPECT_EQ(uidsAsked(Operation::fetchHeaders).back(), descending(100, 1));
}

TEST_F(FolderSyncTest, AWindowOfEverythingListsEveryMessage) {
    // Takes the place of a number of months, so the search has no earliest day and the 1999
    // message is listed as UID 1 beside the recent UID 2.
    settings.set(SettingsKey::mailCacheEverything, SettingsKey::mailCacheMonths);
    addServerMessage("INBOX", "ancient", utc(year(1999) / 1 / 1));
    addRecent(1);
    EXPECT_EQ(sync(inboxID), (std::set<std::int64_t>{1, 2}));
}

TEST_F(FolderSyncTest, FlagsChangedOnTheServerAreWrittenByModSeqOrByRange) {
    for (bool condStore : {true, false}) {
        SCOPED_TRACE(condStore);
        server->condStore = condStore;
        // The second round goes on with the same folder, so it adds UIDs 4 to 6. The sync after it
        // stores them before the calls are cleared; otherwise their header fetch would break the
        // zero expected below.
        addRecent(3);
        sync(inboxID);
        server->clearCalls();
        auto uids = server->uids("INBOX");
        server->setFlags("INBOX", uids[0], {.isFlagged = true});
        server->setFlags("INBOX", uids[2], {.isSeen = true, .isAnswered = true});

        sync(inboxID);

        auto flags = storedFlags(inboxID);
        EXPECT_EQ(flags[uids[0]], (MessageFlags{.isFlagged = true}));
        EXPECT_EQ(flags[uids[1]], MessageFlags{});
        EXPECT_EQ(flags[uids[2]], (MessageFlags{.isSeen = true, .isAnswered = true}));
        // With CONDSTORE the server can name just the flags changed since the stored modseq;
        // without it, one request reads the flags of the held range again.
        EXPECT_EQ(server->count(Operation::fetchFlagsChangedSince), condStore ? 1 : 0);
        EXPECT_EQ(server->count(Operation::fetchFlagsIn), condStore ? 0 : 1);
        EXPECT_EQ(server->count(Operation::fetchHeaders), 0);
    }
}

TEST_F(FolderSyncTest, ChoosingThePlan) {
    FolderRecord synced = folder(inboxID);
    synced.uidValidity = 7;
    synced.highestModSeq = 40;
    synced.uidNext = 10;
    synced.mailboxID = "F1";
    // Only the lowest and the highest held UID matter to a range plan: 3 and 9 give Range{3, 9}.
    const MailStore::FlagChanges held{{3, {}}, {9, {}}};
    // The order is UIDVALIDITY, count, unseen, UIDNEXT, modseq, and MAILBOXID where a row gives
    // one.
    const FolderStatus withModSeq{7, 2, std::nullopt, 10, 44};
    const FolderStatus withoutModSeq{7, 2, std::nullopt, 10, std::nullopt};
    FolderRecord neverOpened = synced;
    neverOpened.uidValidity.reset();
    FolderRecord noStoredModSeq = synced;
    // Zero stands for no modseq, so it has to lead to the same range plan as a server that names
    // none.
    noStoredModSeq.highestModSeq = 0;
    struct Case {
        const char* name;
        FolderRecord folder;
        FolderStatus examined;
        MailStore::FlagChanges held;
        FolderSyncPlan plan;
    };
    // A plan starts afresh when the stored UIDs cannot be relied on: modseq 40 down to 39, UIDNEXT
    // 10 down to 9, F1 against F2. A MAILBOXID counts only when both sides know one: withModSeq
    // has none, yet the folder stored as F1 goes on. ChangedSince carries the stored 40 and not
    // the server's 44, because the question is what happened after the last sync.
    const std::vector<Case> cases{
        {"never opened", neverOpened, withModSeq, held, {FolderSyncPlan::Fresh{}}},
        {"renumbered", synced, FolderStatus{8, 2, std::nullopt, 10, 44}, held, {FolderSyncPlan::Fresh{}}},
        {"nothing held", synced, withModSeq, {}, {FolderSyncPlan::Fresh{}}},
        // Another folder under the name, the UIDVALIDITY alike: what one folder never shows of itself.
        {"HIGHESTMODSEQ went down",
         synced,
         FolderStatus{7, 2, std::nullopt, 10, 39},
         held,
         {FolderSyncPlan::Fresh{}}},
        {"UIDNEXT went down",
         synced,
         FolderStatus{7, 2, std::nullopt, 9, 44},
         held,
         {FolderSyncPlan::Fresh{}}},
        {"another MAILBOXID",
         synced,
         FolderStatus{7, 2, std::nullopt, 10, 44, "F2"},
         held,
         {FolderSyncPlan::Fresh{}}},
        {"the same MAILBOXID, UIDNEXT gone up",
         synced,
         FolderStatus{7, 2, std::nullopt, 11, 44, "F1"},
         held,
         {FolderSyncPlan::ChangedSince{40}}},
        {"both know a modseq", synced, withModSeq, held, {FolderSyncPlan::ChangedSince{40}}},
        {"stored modseq 0", noStoredModSeq, withModSeq, held, {FolderSyncPlan::Range{3, 9}}},
        {"server names none", synced, withoutModSeq, held, {FolderSyncPlan::Range{3, 9}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FolderSyncPlan::choose(c.folder, c.examined, c.held), c.plan);
    }
}

TEST_F(FolderSyncTest, ARenumberedFolderIsEmptiedAndFilledAgain) {
    addRecent(2);
    sync(inboxID);
    server->renumber("INBOX", 8);
    server->clearCalls();

    sync(inboxID);

    // Renumbering gave the two messages UIDs 3 and 4. The copies under 1 and 2 belong to the old
    // UIDVALIDITY, so they go and the headers are fetched as for a new folder.
    EXPECT_EQ(heldUIDs(inboxID), (std::vector<std::int64_t>{3, 4}));
    EXPECT_EQ(folder(inboxID).uidValidity, 8);
    EXPECT_EQ(uidsAsked(Operation::fetchHeaders), (std::vector<std::vector<std::int64_t>>{{4, 3}}));
    EXPECT_EQ(server->count(Operation::fetchFlagsChangedSince) + server->count(Operation::fetchFlagsIn), 0);
}

TEST_F(FolderSyncTest, CopiesHeldWithoutTheirHeaderFieldsGetThemAtTheNextRun) {
    addRecent(3);
    // A store that took flag changes told amid a header fetch for messages: copies without a field, a size
    // or a date, the folder synced all the same.
    run(store.open(inboxID, 7));
    // Messages built from a UID alone, stored under the server's own UIDVALIDITY 7, so that the
    // next sync keeps these copies and has to complete them instead of starting over.
    run(store.insert({FolderSync::incoming(imap::FetchedMessage(2), "INBOX", 7),
                      FolderSync::incoming(imap::FetchedMessage(3), "INBOX", 7)},
                     inboxID, nullptr));
    run(store.markSynced(inboxID, 1));

    sync(inboxID);

    // The message not held at all, UID 1, is fetched first; the incomplete copies follow in a
    // request of their own, again newest first.
    EXPECT_EQ(uidsAsked(Operation::fetchHeaders), (std::vector<std::vector<std::int64_t>>{{1}, {3, 2}}));
    const auto inbox = folder(inboxID);
    std::vector<std::string> subjects;
    for (const auto& message : messages()) {
        subjects.push_back(message.subject);
        EXPECT_EQ(message.senderAddress, "ann@x.org");
        EXPECT_GT(message.size, 0);
        // This is 2 March 2026, 10:00 UTC, a day after the server received the message, so the
        // value cannot come from the received date.
        EXPECT_EQ(message.sentAt, 1772445600) << "the Date header's";
    }
    std::sort(subjects.begin(), subjects.end());
    EXPECT_EQ(subjects, (std::vector<std::string>{"m1", "m2", "m3"}));
    for (std::int64_t uid : {2, 3})
        EXPECT_TRUE(std::filesystem::exists(tree.fileURL({{"me@x.org", *inbox.directory}, uid}, true)))
            << uid;

    server->clearCalls();
    sync(inboxID);
    EXPECT_EQ(server->count(Operation::fetchHeaders), 0) << "nothing is left to complete";
}

TEST_F(FolderSyncTest, AFirstSyncOverHeldCopiesReadsTheirIdentitiesInFiveHundreds) {
    server->gmailExtensions = true;
    std::vector<IncomingPlacement> rebuilt;
    for (std::int64_t uid = 1; uid <= 1200; ++uid) {
        addServerMessage("INBOX", "m" + std::to_string(uid), recently, {.isSeen = true}, 9000 + uid);
        IncomingPlacement placement;
        placement.uid = uid;
        placement.identity = "mid:<m" + std::to_string(uid) + "@x.org>";
        // As a rebuild reads them from the copy's file.
        placement.headers.subject = "m" + std::to_string(uid);
        placement.headers.senderAddress = "ann@x.org";
        rebuilt.push_back(placement);
    }
    run(store.open(inboxID, 7));
    run(store.insert(rebuilt, inboxID, nullptr));

    sync(inboxID);

    // The held copies are read in ascending pieces of 500, which leaves 200 for the last, unlike
    // the headers, which go newest first in hundreds.
    EXPECT_EQ(uidsAsked(Operation::fetchIdentities),
              (std::vector<std::vector<std::int64_t>>{range(1, 500), range(501, 1000), range(1001, 1200)}));
    // The identity fetch brings the flags along: the seen flag checked below arrives without a
    // flag request.
    EXPECT_EQ(server->count(Operation::fetchFlagsChangedSince) + server->count(Operation::fetchFlagsIn), 0);
    // Each listed UID was already held, with a subject and a sender, so no header is needed.
    EXPECT_EQ(server->count(Operation::fetchHeaders), 0);
    EXPECT_EQ(storedFlags(inboxID)[1200], (MessageFlags{.isSeen = true}));
    // The server's Gmail ID, 9000 + 1200, replaces the identity taken from the Message-ID.
    EXPECT_EQ(messages().back().identity, "gm:10200");
}

TEST_F(FolderSyncTest, CopiesGoOnlyWhenTheServerNoLongerHoldsThem) {
    addRecent(3);
    sync(inboxID);
    // A message this client moved in: the store holds it at its new UID, the server keeps its old date, so
    // the window search leaves it out.
    std::int64_t movedIn = addServerMessage("INBOX", "moved", utc(year(2019) / 5 / 1));
    IncomingPlacement arrived;
    arrived.uid = movedIn;
    arrived.identity = "mid:<moved@x.org>";
    run(store.insert({arrived}, inboxID, nullptr));
    server->expunge("INBOX", 2);
    server->clearCalls();

    auto listed = sync(inboxID);

    EXPECT_EQ(listed, (std::set<std::int64_t>{1, 3}));
    EXPECT_EQ(heldUIDs(inboxID), (std::vector<std::int64_t>{1, 3, movedIn}));
    // UIDs 2 and 4 are held but not listed, and absence from the window alone does not condemn a
    // copy. The server is asked about both: it still has 4, which stays, and no longer has 2,
    // which goes.
    EXPECT_EQ(uidsAsked(Operation::fetchIdentities), (std::vector<std::vector<std::int64_t>>{{2, movedIn}}));
}

TEST_F(FolderSyncTest, CountersComeFromThePassStatusWhenGiven) {
    addRecent(2);
    // Count 2, unseen 1, UIDNEXT 3, modseq 77. The 77 differs from what the server itself reports,
    // which shows whose value was stored.
    const FolderStatus status{7, 2, 1, 3, 77};
    sync(inboxID, status);
    auto inbox = folder(inboxID);
    EXPECT_EQ(inbox.serverUnread, 1);
    EXPECT_EQ(inbox.highestModSeq, 77);

    sync(inboxID);
    EXPECT_EQ(folder(inboxID).serverUnread, 1) << "an EXAMINE names no unseen count, so the stored one stays";
    EXPECT_NE(folder(inboxID).highestModSeq, 77);
}

TEST_F(FolderSyncTest, AFailureKeepsThePiecesStoredAndLeavesTheFolderUnsynced) {
    addRecent(150);
    // The second header fetch fails: 150 to 51 are stored by then, and 50 to 1 never arrive.
    server->inject(Operation::fetchHeaders, std::make_exception_ptr(imap::IMAPConnectionFailure::timedOut()),
                   2);

    EXPECT_THROW(sync(inboxID), imap::IMAPConnectionFailure);

    EXPECT_EQ(heldUIDs(inboxID), range(51, 150));
    // The time and the count stay unset after a partial run, so the folder does not pass for
    // synced although it holds a hundred copies.
    EXPECT_EQ(folder(inboxID).syncedAt, std::nullopt);
    EXPECT_EQ(folder(inboxID).serverCount, std::nullopt);
}

TEST_F(FolderSyncTest, AFolderWithoutIdSendsNothing) {
    FolderRecord unsaved(accountID, "INBOX", "Inbox", "/", FolderRole::inbox, true);
    auto body = [&](imap::MailServerSession& session) -> boost::asio::awaitable<std::set<std::int64_t>> {
        FolderSync folderSync(session, store, pruner, depth, now);
        co_return co_await folderSync.run(unsaved, std::nullopt);
    };
    EXPECT_TRUE(run(server->withSessionValue<std::set<std::int64_t>>(body)).empty());
    EXPECT_EQ(server->calls().size(), 1u) << "only the lending";
}

TEST(FolderSyncIncoming, AFetchedMessageBecomesTheCopyToStore) {
    const auto arrived = utc(year(2026) / 3 / 1, 9h);
    imap::FetchedMessage dated(5);
    dated.header = imap::bytesOf("Message-ID: <a@x.org>\r\nDate: Mon, 2 Mar 2026 10:00:00 +0000\r\n\r\n");
    // The store keeps thread IDs as signed 64-bit numbers, so the upper half of the unsigned range
    // turns negative: this value, two below 2 to the 64th, becomes -2.
    dated.gmailThreadID = 0xFFFFFFFFFFFFFFFEull;
    dated.receivedAt = arrived;
    dated.size = 1234;
    dated.shape = PartShape::multipart(
        "mixed", {PartShape::leaf({"text", "plain", std::nullopt, false}),
                  PartShape::leaf({"application", "pdf", std::string("attachment"), true})});

    auto placement = FolderSync::incoming(dated, "INBOX", 7);
    EXPECT_EQ(placement.identity, "mid:<a@x.org>");
    EXPECT_EQ(placement.threadID, -2);
    EXPECT_EQ(placement.sentAt,
              std::chrono::duration<double>((utc(year(2026) / 3 / 2, 10h)).time_since_epoch()).count());
    EXPECT_EQ(placement.hasAttachments, true);
    EXPECT_EQ(placement.size, 1234);
    EXPECT_EQ(placement.headerBlock, dated.header);

    imap::FetchedMessage undated(6);
    // A date that cannot be parsed counts as none, and the time the server received the message
    // takes its place.
    undated.header = imap::bytesOf("Date: tomorrow\r\n\r\n");
    undated.receivedAt = arrived;
    undated.gmailMessageID = 42;
    placement = FolderSync::incoming(undated, "INBOX", 7);
    EXPECT_EQ(placement.sentAt, std::chrono::duration<double>(arrived.time_since_epoch()).count());
    EXPECT_EQ(placement.identity, "gm:42");
    // Without a shape it is unknown whether there are attachments, which is kept apart from false.
    EXPECT_EQ(placement.hasAttachments, std::nullopt);

    placement = FolderSync::incoming(imap::FetchedMessage(9), "Work", 7);
    // With neither a Date header nor a received time, the sent time falls to 0. The identity then
    // rests on folder path, UIDVALIDITY and UID.
    EXPECT_EQ(placement.sentAt, 0);
    EXPECT_EQ(placement.headerBlock, std::nullopt);
    EXPECT_EQ(placement.identity, MessageIdentity::location("Work", 7, 9));
}

} // namespace
} // namespace tolmo::testing
