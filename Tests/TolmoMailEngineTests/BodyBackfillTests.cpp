/*
 * Drives BodyBackfill, which fetches the bodies of messages whose headers are already stored, one
 * a turn and newest first, with pauses on a manual clock. A test adds messages to the in-memory
 * server, stores their headers, starts the backfill and then moves the clock. What was asked of
 * the server and what the store holds whole show each turn's effect. Headers must be synced before
 * the start, since that pass also clears the recorded calls.
 */
#include "ScriptedMailServer.h"
#include "TimedEngineFixture.h"
#include "TolmoIMAP/Connection/IMAPErrors.h"
#include "TolmoMail/Engine/BodyBackfill.h"
#include "TolmoPlatform/Task.h"

using namespace tolmo;
using namespace tolmo::testing;
using imap::IMAPConnectionFailure;
using imap::IMAPSessionError;

namespace {

// Holds one account with an inbox and at most one running backfill. inboxID is 0 until syncHeaders
// has run, so heldWhole is of use only after that.
struct BodyBackfillTest : TimedEngineFixture {
    std::int64_t accountID = addAccount();
    std::optional<Task<void>> backfill;
    std::int64_t inboxID = 0;

    BodyBackfillTest() { addServerFolder("INBOX", 7, FolderRole::inbox); }

    // The headers stored as a pass stores them.
    void syncHeaders() {
        run(engine->sync(account(accountID)));
        inboxID = *folderAt(accountID, "INBOX")->id;
        // Drops the calls the header pass made, so that bodiesAsked starts empty.
        server->clearCalls();
    }
    // Run to its first pause.
    void startBackfill() {
        BodyBackfill body(store, engine, depth, clock);
        // The account is read once, here, and captured by value together with the backfill, so the
        // task needs nothing from this function's stack.
        backfill = Task<void>::start(context.get_executor(),
                                     [body, account = account(accountID)]() { return body.run(account); });
        // One sleeper on the clock means that the first turn is over and its pause has begun.
        // Moving the clock earlier could pass before there is a pause to end.
        runUntil([&] { return clock.sleeperCount() == 1; });
    }
    ~BodyBackfillTest() override {
        if (backfill) {
            // The task works on the fixture's store, engine and clock, so it has to finish before
            // they are destroyed. Cancelling only asks for that; the context must still run for
            // the task to end.
            backfill->cancel();
            runUntil([&] { return backfill->isFinished(); });
        }
    }
    // The server UIDs of the messages held whole, ascending.
    std::vector<std::int64_t> heldWhole() {
        std::vector<std::int64_t> uids;
        // Placements carry the UID and messages the byte state, so the two are joined on the
        // message's id.
        for (const auto& placement : placements(inboxID))
            for (const auto& message : messages())
                if (message.id == placement.messageID && message.byteState == ByteState::full)
                    uids.push_back(placement.uid);
        return uids;
    }
};

} // namespace

TEST_F(BodyBackfillTest, FetchesNewestFirstAtItsPaceThenNapsWhenDone) {
    // Added in the order of days 1, 30 and 10, so UIDs and dates disagree. Fetching by UID would
    // begin with middle; fetching by date begins with newest.
    const auto older = addDatedMessage("INBOX", 1);
    const auto newest = addDatedMessage("INBOX", 30);
    const auto middle = addDatedMessage("INBOX", 10);
    syncHeaders();
    startBackfill();
    EXPECT_EQ(bodiesAsked(), std::vector<std::int64_t>{newest}) << "one message a turn, at once";
    // One millisecond short of the pause nothing more is asked; the next millisecond brings the
    // second message.
    advance(BodyBackfill::betweenMessages - 1ms);
    EXPECT_EQ(bodiesAsked().size(), 1u);
    advance(1ms);
    advance(BodyBackfill::betweenMessages);
    EXPECT_EQ(bodiesAsked(), (std::vector<std::int64_t>{newest, middle, older}));
    // The order here is that of the UIDs, not of the fetches.
    EXPECT_EQ(heldWhole(), (std::vector<std::int64_t>{older, newest, middle}));
    const auto whole = run(store.rawMessage(*messages().front().id));
    ASSERT_TRUE(whole);
    EXPECT_NE(std::string(whole->begin(), whole->end()).find("Body of Message 1"), std::string::npos);

    // Nothing left: a turn every 30 seconds, and no fetch.
    advance(BodyBackfill::betweenMessages);
    advance(BodyBackfill::whenIdle - 1ms);
    advance(1ms);
    EXPECT_EQ(bodiesAsked().size(), 3u);
}

// A fetch that takes its time (a large folder opened first, a slow answer) counts toward the pause, so the
// pace stays at 2.5 messages a second however long each answer takes below that.
TEST_F(BodyBackfillTest, ThePauseIsCountedFromTheStartOfTheTurn) {
    struct Case {
        const char* name;
        Clock::Duration fetching;
        Clock::Duration pauseAfter;
    };
    // The pause is what remains of 400 ms: a fetch of 300 ms leaves 100 ms, and one of 1 s leaves
    // nothing, so the next turn follows at once.
    const Case cases[] = {
        {"quicker than the pace", 300ms, BodyBackfill::betweenMessages - 300ms},
        {"slower than the pace", 1s, Clock::Duration::zero()},
    };
    for (const auto& [name, fetching, pauseAfter] : cases) {
        SCOPED_TRACE(name);
        auto scripted = std::make_shared<ScriptedMailServer>(server);
        // This engine reaches the server through the script and is not given the fixture's clock,
        // which here goes only to the backfill. The sleeper counted below is therefore its pause.
        const auto paced = std::make_shared<MailSyncEngine>(
            context.get_executor(), store, [scripted](const AccountRecord&) { return scripted; }, depth,
            [this] { return now; });
        const auto older = addDatedMessage("INBOX", 1);
        const auto newer = addDatedMessage("INBOX", 2);
        syncHeaders();
        // Holds the first body fetch, so that the clock can be moved while it is under way.
        scripted->hang(ScriptedMailServer::Operation::fetchBody, ScriptedMailServer::When::beforeDoing);
        BodyBackfill body(store, paced, depth, clock);
        backfill = Task<void>::start(context.get_executor(),
                                     [body, account = account(accountID)]() { return body.run(account); });
        // The fetch must have begun before time passes, or that time would not count as part of
        // the turn.
        runUntil([&] { return scripted->isHanging(); });
        clock.advance(fetching);
        scripted->release();
        // In the slow case there is no pause to wait for, and waiting for a sleeper here could
        // miss it.
        if (pauseAfter > Clock::Duration::zero()) {
            runUntil([&] { return clock.sleeperCount() == 1; });
            EXPECT_EQ(bodiesAsked(), std::vector<std::int64_t>{newer});
            advance(pauseAfter - 1ms);
            EXPECT_EQ(bodiesAsked(), std::vector<std::int64_t>{newer});
            clock.advance(1ms);
        }
        runUntil([&] { return bodiesAsked().size() == 2; });
        EXPECT_EQ(bodiesAsked(), (std::vector<std::int64_t>{newer, older}));
        backfill->cancel();
        runUntil([&] { return backfill->isFinished(); });
        backfill.reset();
        // Empties the inbox for the next case. The header pass after it lets the store follow and
        // clears the calls, so that the exact list of fetched UIDs holds again.
        server->expunge("INBOX", older);
        server->expunge("INBOX", newer);
        syncHeaders();
    }
}

TEST_F(BodyBackfillTest, AnOutagePausesWithoutSettingTheMessageAside) {
    struct Case {
        const char* name;
        Operation operation;
        std::exception_ptr error;
    };
    const Case cases[] = {
        {"lost connection", Operation::fetchBody,
         std::make_exception_ptr(IMAPConnectionFailure::broken("connection reset"))},
        {"refused sign-in", Operation::lend, std::make_exception_ptr(IMAPSessionError::signInRefused("no"))},
    };
    const auto older = addDatedMessage("INBOX", 1);
    const auto newer = addDatedMessage("INBOX", 2);
    syncHeaders();
    for (const auto& [name, operation, error] : cases) {
        SCOPED_TRACE(name);
        // The error is injected for one use, so the attempt after the long pause succeeds.
        server->inject(operation, error, 1);
        auto messageIDs = messages();
        // Puts both messages back to a header block only. Without this the second case would begin
        // with the bodies the first one fetched and have nothing left to do.
        run(store.replaceWithHeaderBlock(rawMessage("again"), *messageIDs[0].id));
        run(store.replaceWithHeaderBlock(rawMessage("again"), *messageIDs[1].id));
        startBackfill();
        EXPECT_TRUE(heldWhole().empty());
        advance(BodyBackfill::betweenMessages);
        EXPECT_TRUE(heldWhole().empty()) << "paused for 30 s, not 0.4 s";
        // With the 0.4 s already waited this makes 30 s in all, the moment at which the failed
        // message is tried again. Had it been set aside, older would have come first.
        advance(BodyBackfill::whenIdle - BodyBackfill::betweenMessages);
        EXPECT_EQ(heldWhole(), std::vector<std::int64_t>{newer}) << "the same message again, not set aside";
        advance(BodyBackfill::betweenMessages);
        EXPECT_EQ(heldWhole(), (std::vector<std::int64_t>{older, newer}));
        backfill->cancel();
        // startBackfill waits for exactly one sleeper, so the cancelled task's pause must be gone
        // before the next case starts another.
        runUntil([&] { return backfill->isFinished(); });
    }
}

TEST_F(BodyBackfillTest, AMessageTheServerNoLongerGivesIsSetAsideForAnHour) {
    const auto older = addDatedMessage("INBOX", 1);
    const auto gone = addDatedMessage("INBOX", 2);
    syncHeaders();
    // Removed after the headers were stored, so the store still lists a message the server has no
    // bytes for.
    server->expunge("INBOX", gone);
    startBackfill();
    advance(BodyBackfill::betweenMessages);
    EXPECT_EQ(bodiesAsked(), (std::vector<std::int64_t>{gone, older}));
    EXPECT_EQ(heldWhole(), std::vector<std::int64_t>{older});
    EXPECT_TRUE(logged("BodyBackfill").empty()) << "no bytes given is set aside without a log";

    // 120 steps of 30 s, each the length of an idle nap, so that every nap ends and the loop takes
    // its turn before time moves on. With the 0.4 s before them the hour is over, and exactly one
    // more fetch is expected.
    for (auto waited = 0s; waited < 3600s; waited += 30s)
        advance(30s);
    EXPECT_EQ(bodiesAsked(), (std::vector<std::int64_t>{gone, older, gone})) << "tried again once it expired";
}

// perTurn is 32, so there are 34 messages, of which 33 give no bytes: one more than perTurn. If
// the set-aside ones kept filling the answer, the oldest would never be reached.
TEST_F(BodyBackfillTest, OlderMessagesAreReachedPastAFullAnswerOfSetAsideOnes) {
    std::vector<std::int64_t> uids;
    for (int index = 0; index < BodyBackfill::perTurn + 2; ++index)
        uids.push_back(addDatedMessage("INBOX", index));
    syncHeaders();
    for (std::size_t index = 1; index < uids.size(); ++index)
        server->expunge("INBOX", uids[index]); // the 33 newest give no bytes
    startBackfill();
    // The first turn ran in startBackfill, and these 33 pauses bring 33 more, which makes the 34
    // fetches expected below.
    for (int turn = 1; turn <= BodyBackfill::perTurn + 1; ++turn)
        advance(BodyBackfill::betweenMessages);
    EXPECT_EQ(bodiesAsked().size(), uids.size());
    EXPECT_EQ(bodiesAsked().back(), uids.front());
    EXPECT_EQ(heldWhole(), std::vector<std::int64_t>{uids.front()});
}

TEST_F(BodyBackfillTest, TheCacheWindowIsReadAnewEachTurn) {
    now = utc(std::chrono::year(2026) / 3 / 15, 10h);
    settings.set(std::int64_t{1}, SettingsKey::mailCacheMonths);
    InMemoryMailServer::Message old;
    old.bytes = rawMessage("Old", "<old@x.org>", "1 Jan 2026 10:00:00 +0000");
    old.internalDate = utc(std::chrono::year(2026) / 1 / 1, 10h);
    // The window must be open while the headers are synced, so that the January message gets into
    // the store at all.
    settings.set(SettingsKey::mailCacheEverything, SettingsKey::mailCacheMonths);
    const auto oldUID = server->addMessage("INBOX", old);
    syncHeaders();
    // From 15 March one month reaches back to 15 February, so the message of 1 January is now too
    // old to fetch.
    settings.set(std::int64_t{1}, SettingsKey::mailCacheMonths);
    startBackfill();
    EXPECT_TRUE(bodiesAsked().empty()) << "outside a one-month window";
    settings.set(SettingsKey::mailCacheEverything, SettingsKey::mailCacheMonths);
    // The running task is not restarted. It finds the wider window when its nap ends.
    advance(BodyBackfill::whenIdle);
    EXPECT_EQ(bodiesAsked(), std::vector<std::int64_t>{oldUID});
}

TEST_F(BodyBackfillTest, CancellingDuringAPauseEndsTheTaskAtOnce) {
    syncHeaders();
    startBackfill();
    // The clock is not moved, so only the cancellation can end the pause. It must leave no sleeper
    // behind and log nothing.
    backfill->cancel();
    runUntil([&] { return backfill->isFinished(); });
    EXPECT_EQ(clock.sleeperCount(), 0u);
    EXPECT_TRUE(logged("BodyBackfill").empty());
}

// An outage makes the backfill pause and try the same message again, while other failures concern
// one message. A command the server refused and an error from outside IMAP must therefore both
// answer false.
TEST(BodyBackfillOutageTest, OnlyAccountWideFailuresCountAsOutages) {
    EXPECT_TRUE(BodyBackfill::isOutage(std::make_exception_ptr(IMAPConnectionFailure::timedOut())));
    EXPECT_TRUE(BodyBackfill::isOutage(std::make_exception_ptr(IMAPSessionError::signInRefused("no"))));
    EXPECT_TRUE(BodyBackfill::isOutage(std::make_exception_ptr(IMAPSessionError::closed())));
    EXPECT_FALSE(BodyBackfill::isOutage(std::make_exception_ptr(IMAPSessionError::commandFailed("NO gone"))));
    EXPECT_FALSE(BodyBackfill::isOutage(std::make_exception_ptr(std::runtime_error("disk full"))));
}
