/*
 * Runs flag changes, moves, undos and moves between accounts through the message actions against
 * scripted servers, and compares what the store shows with what the server holds. A test takes an
 * entry from the store, starts a gesture as a task, then uses wait where it should succeed and
 * failure where it should end in an ActionError. Where timing matters, hang stops a server
 * operation before or after it is done, runUntil drives the loop to that point, and release or a
 * step of the test clock lets things go on. My inbox starts with "hello" as UID 1, unread, and
 * "again" as UID 2, read.
 */
#include "ActionsFixture.h"
#include "HeldGestures.h"
#include "TolmoIMAP/Connection/IMAPErrors.h"
#include "TolmoMail/Engine/Actions/TransferJournal.h"

#include <boost/asio/detached.hpp>
#include <future>

namespace tolmo::testing {
namespace {

using imap::IMAPSessionError;
using imap::MessageFlag;
using When = ScriptedMailServer::When;

struct MailActionsTest : ActionsFixture {
    AccountRecord me = account(myAccount);

    // Asks the same lookup the application offers, over the folders the store has now. The result
    // is dereferenced unchecked, so my account must have a folder for `kind`.
    FolderRecord destination(MailActions::Destination kind) {
        return *MailActions::destination(kind, run(store.folders(myAccount)));
    }
};

// The gestures run one after the other on the same inbox, each held at the server while the store
// is looked at.
TEST_F(MailActionsTest, EveryGestureShowsInTheStoreAtOnceAndOnTheServerOnceItsWriteIsThrough) {
    // These become UIDs 3 and 4, which gives each of the three moves in the table a message of its
    // own. The sync puts them in the store, where `entry` looks them up.
    addServerMessage("INBOX", "third", recently);
    addServerMessage("INBOX", "fourth", recently);
    sync(myAccount);
    const std::int64_t inbox = mineIn("INBOX");
    // The entry is looked up when the gesture starts, not when the table is built, so it reflects
    // the rows that ran before. `ending` drops the Move so that moves and flag changes fit the
    // same Task<void> column.
    auto moving = [this, inbox](std::int64_t uid, FolderRecord to) {
        return [this, inbox, uid, to]() -> Task<void> {
            Task<MailActions::Move> move = actions->move(entry(inbox, uid), to, me);
            return ending(context.get_executor(), move);
        };
    };
    // While the write is held the message keeps its place in the inbox, marked as leaving, and the
    // destination on the server is still empty.
    auto leaving = [this, inbox](std::int64_t uid, const std::string& path) {
        return [this, inbox, uid, path] {
            EXPECT_TRUE(placementAt(inbox, uid)->isLeaving);
            EXPECT_EQ(server->uids(path).size(), 0u);
        };
    };
    // No sync runs between the move and this check, so the destination's row in the store comes
    // from the move itself. Each destination receives one message, hence the whole list is
    // compared.
    auto arrived = [this](const std::string& path, const std::string& subject) {
        return [this, path, subject] {
            EXPECT_EQ(subjectsOnServer(*server, path), std::vector<std::string>{subject});
            EXPECT_EQ(subjectsInStore(mineIn(path)), std::vector<std::string>{subject});
        };
    };
    const std::vector<HeldGesture> gestures{
        {"Flag", Operation::setFlag,
         [&] { return actions->setFlag(MessageFlag::flagged, true, entry(inbox, 1), me); },
         [&] {
             EXPECT_TRUE(placementAt(inbox, 1)->isFlagged);
             EXPECT_FALSE(server->message("INBOX", 1).flags.isFlagged);
         },
         [&] { EXPECT_TRUE(server->message("INBOX", 1).flags.isFlagged); }},
        {"Mark as read", Operation::setFlag,
         [&] { return actions->setFlag(MessageFlag::seen, true, entry(inbox, 1), me); },
         [&] {
             EXPECT_TRUE(placementAt(inbox, 1)->isSeen);
             // "hello", "third" and "fourth" were unread, so marking "hello" as read takes the
             // count from 3 to 2 before the server has done anything.
             EXPECT_EQ(folderRecord(inbox).serverUnread, 2);
         },
         [&] { EXPECT_TRUE(server->message("INBOX", 1).flags.isSeen); }},
        {"Move", Operation::move, moving(2, folderRecord(mineIn("Work"))), leaving(2, "Work"),
         arrived("Work", "again")},
        {"Delete", Operation::move, moving(3, destination(MailActions::Destination::deletion)),
         leaving(3, "Trash"), arrived("Trash", "third")},
        {"Archive", Operation::move, moving(4, destination(MailActions::Destination::archive)),
         leaving(4, "Archive"), arrived("Archive", "fourth")},
    };
    runHeldGestures(context, *mine, gestures);
    // UIDs 2, 3 and 4 were moved out; the flagged message is the one left.
    EXPECT_EQ(server->uids("INBOX"), (std::vector<std::int64_t>{1}));
}

// An undo is a second move on the server, from the UID the first one ended at back to the source
// folder.
TEST_F(MailActionsTest, AnUndoBringsTheMessageBackToItsFolderOnTheServerAndInTheStore) {
    auto move = wait(actions->move(entry(mineIn("INBOX"), 1), folderRecord(mineIn("Work")), me));
    // Work was empty, so the copy gets its first UID. The undo needs this number to find the
    // message again.
    ASSERT_EQ(move.destinationUID, 1);
    EXPECT_EQ(move.source.id, mineIn("INBOX"));

    wait(actions->undo(move, me));

    // "hello" comes back behind "again" because a folder does not give a UID out twice: 1 and 2
    // are used up, so it returns as 3.
    EXPECT_EQ(subjectsOnServer(*server, "INBOX"), (std::vector<std::string>{"again", "hello"}));
    EXPECT_EQ(subjectsOnServer(*server, "Work"), std::vector<std::string>{});
    EXPECT_EQ(subjectsInStore(mineIn("INBOX")), (std::vector<std::string>{"again", "hello"}));
    EXPECT_EQ(subjectsInStore(mineIn("Work")), std::vector<std::string>{});
    EXPECT_FALSE(placementAt(mineIn("INBOX"), 3)->isLeaving);
}

// The cases build on each other: "hello", left in Work by the first, is still there when the
// second loses its own copy, so both expect Work to hold just "hello".
TEST_F(MailActionsTest, AnUndoTheServerWillNotCarryOutLeavesTheMessageWhereTheServerHoldsIt) {
    struct Case {
        std::string name;
        std::int64_t uid;
        std::function<void(std::int64_t)> arrange;
        ActionError expected;
        std::vector<std::string> inWork;
    };
    const std::vector<Case> cases{
        {"a refused move",
         1,
         [this](std::int64_t) {
             server->inject(Operation::move, std::make_exception_ptr(IMAPSessionError::commandFailed("NO")));
         },
         ActionError::refused("Undo move"),
         {"hello"}},
        {"a copy that vanished",
         2,
         [this](std::int64_t uid) { server->expunge("Work", uid); },
         ActionError::gone(),
         {"hello"}},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        auto move = wait(actions->move(entry(mineIn("INBOX"), each.uid), folderRecord(mineIn("Work")), me));
        // Arranged after the move has gone through, so that the trouble meets the undo alone. The
        // UID passed is the one in Work, not the one in the inbox.
        each.arrange(*move.destinationUID);
        EXPECT_EQ(failure(actions->undo(move, me)), each.expected);
        EXPECT_EQ(subjectsOnServer(*server, "Work"), each.inWork);
        EXPECT_EQ(subjectsInStore(mineIn("Work")), each.inWork);
        // A mark left over from the failed undo would show up here.
        for (const auto& placement : placements(mineIn("Work")))
            EXPECT_FALSE(placement.isLeaving);
    }
    // Both messages were moved out and neither undo succeeded, so the inbox ends empty on both
    // sides.
    EXPECT_EQ(server->uids("INBOX").size(), 0u);
    EXPECT_EQ(subjectsInStore(mineIn("INBOX")), std::vector<std::string>{});
}

// Between accounts there is no single move: the message is appended to the other server, and the
// original then goes to my own Trash instead of being removed.
TEST_F(MailActionsTest, AMoveToAnotherAccountCopiesTheMessageThereAndCannotBeUndone) {
    auto move = wait(actions->move(entry(mineIn("INBOX"), 1), folderRecord(theirsIn("INBOX")), me));

    // Without a destination UID the undo has nothing to act on, which is why it ends in cannotUndo
    // below.
    EXPECT_EQ(move.destinationUID, std::nullopt);
    EXPECT_EQ(subjectsOnServer(*otherServer, "INBOX"), std::vector<std::string>{"hello"});
    EXPECT_EQ(subjectsOnServer(*server, "INBOX"), std::vector<std::string>{"again"});
    EXPECT_EQ(subjectsOnServer(*server, "Trash"), std::vector<std::string>{"hello"});
    EXPECT_EQ(subjectsInStore(mineIn("Trash")), std::vector<std::string>{"hello"});
    EXPECT_EQ(failure(actions->undo(move, me)), ActionError::cannotUndo());
    // Their store is compared after a sync of their account, which reads the appended copy from
    // their server.
    sync(theirAccount);
    EXPECT_EQ(subjectsInStore(theirsIn("INBOX")), std::vector<std::string>{"hello"});
}

TEST_F(MailActionsTest, AMoveTheServerNamedNoUIDForIsDoneButCannotBeUndone) {
    // The server still carries the move out but does not say which UID the message got in Work.
    mine->moveNamesUIDs = false;
    auto move = wait(actions->move(entry(mineIn("INBOX"), 1), folderRecord(mineIn("Work")), me));
    EXPECT_EQ(move.destinationUID, std::nullopt);
    EXPECT_EQ(subjectsOnServer(*server, "Work"), std::vector<std::string>{"hello"});
    EXPECT_FALSE(placementAt(mineIn("INBOX"), 1));
    // Forgets the calls the move made, so that the empty list below shows the undo was turned down
    // without asking the server.
    server->clearCalls();
    EXPECT_EQ(failure(actions->undo(move, me)), ActionError::cannotUndo());
    EXPECT_TRUE(server->calls().empty());
}

// Each case arranges one kind of failure, runs a gesture into it and checks that the store is back
// as it was. Because everything is put back, the same message can serve several cases.
TEST_F(MailActionsTest, AFailedWriteIsPutBackInTheStoreWithItsError) {
    struct Case {
        std::string name;
        std::function<void()> arrange;
        std::function<Task<void>()> start;
        ActionError expected;
        std::function<void()> putBack;
    };
    auto moving = [this](std::int64_t uid, FolderRecord to) {
        return [this, uid, to]() -> Task<void> {
            Task<MailActions::Move> move = actions->move(entry(mineIn("INBOX"), uid), to, me);
            return ending(context.get_executor(), move);
        };
    };
    // Still in the inbox means two things: no leaving mark in the store, and the UID still listed
    // by the server.
    auto stillInInbox = [this](std::int64_t uid) {
        return [this, uid] {
            EXPECT_FALSE(placementAt(mineIn("INBOX"), uid)->isLeaving);
            EXPECT_NE(std::find(server->uids("INBOX").begin(), server->uids("INBOX").end(), uid),
                      server->uids("INBOX").end());
        };
    };
    // The rows depend on their order, since what one sets on a server stays for the next. In the
    // renumbered case the folder answers with another UIDVALIDITY, so the stored UIDs can no
    // longer be taken to name the same messages.
    const std::vector<Case> cases{
        {"a refused flag",
         [this] {
             server->inject(Operation::setFlag,
                            std::make_exception_ptr(IMAPSessionError::commandFailed("NO")));
         },
         [this] { return actions->setFlag(MessageFlag::seen, true, entry(mineIn("INBOX"), 1), me); },
         ActionError::refused("Mark as read"),
         [this] {
             EXPECT_FALSE(placementAt(mineIn("INBOX"), 1)->isSeen);
             // "hello" is the one unread message of the two, so the count has to return from 0 to
             // 1 along with the flag.
             EXPECT_EQ(folderRecord(mineIn("INBOX")).serverUnread, 1);
         }},
        {"a refused move",
         [this] {
             server->inject(Operation::move, std::make_exception_ptr(IMAPSessionError::commandFailed("NO")));
         },
         moving(1, folderRecord(mineIn("Work"))), ActionError::refused("Move"), stillInInbox(1)},
        {"a renumbered folder", [this] { mine->selectionUIDValidity = 99; },
         moving(1, folderRecord(mineIn("Work"))), ActionError::folderChanged("Move"), stillInInbox(1)},
        {"a copy to another account without a new UID",
         [this] {
             // Takes back the number set by the row before, which would otherwise end this move as
             // folderChanged.
             mine->selectionUIDValidity.reset();
             // The append then names no UID for the copy, and the original is not given up on the
             // strength of it.
             theirs->appendNamesUID = false;
         },
         moving(2, folderRecord(theirsIn("INBOX"))), ActionError::refused("Move"), stillInInbox(2)},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        each.arrange();
        EXPECT_EQ(failure(each.start()), each.expected);
        each.putBack();
    }
    EXPECT_EQ(server->uids("Work").size(), 0u);
}

TEST_F(MailActionsTest, AGestureOnAMessageWhoseFolderLeftTheStoreHasNoDestinationAndWritesNothing) {
    // Taken while the store can still place the message; the gesture then starts from an entry
    // that is out of date.
    const MessageEntry hello = entry(mineIn("INBOX"), 1);
    settle(store.removeFolders({"Work", "Archive", "Trash"}, myAccount));
    EXPECT_EQ(failure(actions->setFlag(MessageFlag::flagged, true, hello, me)), ActionError::noDestination());
    EXPECT_TRUE(server->calls().empty());
}

TEST_F(MailActionsTest, AMoveOfAMessageTheServerNoLongerHoldsIsGoneAndLosesOnlyTheStaleCopy) {
    // The server loses the message without a sync, so the store still lists UID 1 when the move
    // begins.
    server->expunge("INBOX", 1);
    EXPECT_EQ(failure(actions->move(entry(mineIn("INBOX"), 1), folderRecord(mineIn("Work")), me)),
              ActionError::gone());
    // Unlike other failures this one is not put back: the server has no such message, so the row
    // goes, and "again" is left alone.
    EXPECT_FALSE(placementAt(mineIn("INBOX"), 1));
    EXPECT_EQ(server->count(Operation::move), 0);
    EXPECT_EQ(subjectsInStore(mineIn("INBOX")), std::vector<std::string>{"again"});
}

// The first move owns the leaving mark. If the second put it back on failing, the message would
// reappear in the inbox while still on its way to Work.
TEST_F(MailActionsTest, ASecondMoveOfAMessageStillMovingIsGoneAndPutsNothingBack) {
    mine->hang(Operation::move, When::beforeDoing);
    auto first = actions->move(entry(mineIn("INBOX"), 1), folderRecord(mineIn("Work")), me);
    runUntil([this] { return mine->isHanging(); });
    auto second = actions->move(entry(mineIn("INBOX"), 1), folderRecord(mineIn("Archive")), me);
    mine->release();

    EXPECT_EQ(failure(second), ActionError::gone());
    EXPECT_EQ(wait(first).destinationUID, 1);
    // One move for two gestures: the second ended before asking the server for anything.
    EXPECT_EQ(server->count(Operation::move), 1);
    EXPECT_EQ(subjectsOnServer(*server, "Work"), std::vector<std::string>{"hello"});
    EXPECT_EQ(server->uids("Archive").size(), 0u);
}

TEST_F(MailActionsTest, GesturesInARowAnswerAtOnceAndWriteOneAfterTheOther) {
    // Holds the first write so that the second gesture has to queue behind it.
    mine->hang(Operation::setFlag, When::beforeDoing);
    auto flag = actions->setFlag(MessageFlag::flagged, true, entry(mineIn("INBOX"), 1), me);
    runUntil([this] { return mine->isHanging(); });
    auto read = actions->setFlag(MessageFlag::seen, true, entry(mineIn("INBOX"), 1), me);
    runUntil([this] { return placementAt(mineIn("INBOX"), 1)->isSeen; });

    EXPECT_TRUE(placementAt(mineIn("INBOX"), 1)->isFlagged);
    // The store already shows both flags while the server has done neither write.
    EXPECT_EQ(server->count(Operation::setFlag), 0);
    mine->release();
    wait(read);
    wait(flag);
    // Both flags are set, so the second write added to the first instead of replacing it.
    EXPECT_EQ(server->message("INBOX", 1).flags, (MessageFlags{true, true, false}));
    EXPECT_EQ(server->count(Operation::setFlag), 2);
}

// The server does the write, then says nothing: past the bound the change is put back in the store, the
// user is told it may have reached the server, and the next sync shows what the server did.
TEST_F(MailActionsTest, AWriteTheServerDidButNeverAnsweredIsPutBackAndTheNextSyncConverges) {
    mine->hang(Operation::setFlag, When::afterDoing);
    auto flag = actions->setFlag(MessageFlag::flagged, true, entry(mineIn("INBOX"), 1), me);
    runUntil([this] { return mine->isHanging(); });
    // Steps the test clock to the bound, so no real time is spent waiting for it.
    clock.advance(MailActions::writeBound);
    EXPECT_EQ(failure(flag), ActionError::notAnswered("Flag"));
    EXPECT_FALSE(placementAt(mineIn("INBOX"), 1)->isFlagged);

    mine->hang(Operation::move, When::afterDoing);
    auto move = actions->move(entry(mineIn("INBOX"), 2), folderRecord(mineIn("Work")), me);
    runUntil([this] { return mine->isHanging(); });
    clock.advance(MailActions::writeBound);
    EXPECT_EQ(failure(move), ActionError::notAnswered("Move"));
    EXPECT_FALSE(placementAt(mineIn("INBOX"), 2)->isLeaving);
    // Store and server disagree at this point: the move was done in Work, yet the store has the
    // message back in the inbox until the sync below.
    EXPECT_EQ(subjectsOnServer(*server, "Work"), std::vector<std::string>{"again"});

    sync(myAccount);
    EXPECT_TRUE(placementAt(mineIn("INBOX"), 1)->isFlagged);
    EXPECT_EQ(subjectsInStore(mineIn("INBOX")), std::vector<std::string>{"hello"});
    EXPECT_EQ(subjectsInStore(mineIn("Work")), std::vector<std::string>{"again"});
    // "hello" and "again" are still the two messages known: finding "again" in Work did not make a
    // third.
    EXPECT_EQ(messages().size(), 2u);
}

TEST_F(MailActionsTest, AWriteThatHangsBeforeTheServerDidItIsPutBackAndLaterWritesGoOn) {
    // Stops at the look for the UIDs the folder holds, ahead of the move itself, so the server's
    // folders are untouched.
    mine->hang(Operation::heldUIDs, When::beforeDoing);
    auto move = actions->move(entry(mineIn("INBOX"), 1), folderRecord(mineIn("Work")), me);
    runUntil([this] { return mine->isHanging(); });
    auto flag = actions->setFlag(MessageFlag::flagged, true, entry(mineIn("INBOX"), 2), me);
    runUntil([this] { return placementAt(mineIn("INBOX"), 2)->isFlagged; });
    // The flag change is queued behind the hung move during this step of the clock and still
    // succeeds below, so time spent waiting in the queue does not count against a write's own
    // bound.
    clock.advance(MailActions::writeBound);

    EXPECT_EQ(failure(move), ActionError::notAnswered("Move"));
    EXPECT_FALSE(placementAt(mineIn("INBOX"), 1)->isLeaving);
    wait(flag);
    EXPECT_TRUE(server->message("INBOX", 2).flags.isFlagged);
    EXPECT_EQ(server->uids("INBOX"), (std::vector<std::int64_t>{1, 2}));
}

// Past the bound a move to another account is put back wherever its steps stopped: once the copy was on
// its way nothing proves the message is in one account only, and the user is told so. A process killed
// between the copy and the original's move tells nobody. After a restart and a pass of both accounts each
// transfer left half done is finished: the original goes to its Trash where the copy was made, and stays
// where it was where none was.
TEST_F(MailActionsTest, AMoveToAnotherAccountCutAtEachStepIsFinishedAfterARestartAndAPass) {
    // With "hello" and "again" these make UIDs 1 to 5, one message for each case.
    for (const char* subject : {"third", "fourth", "fifth"})
        addServerMessage("INBOX", subject, recently);
    sync(myAccount);
    struct Case {
        std::string name;
        std::int64_t uid;
        std::shared_ptr<ScriptedMailServer> hanging;
        Operation write;
        When when;
        bool killed;     // else cut by the bound
        bool copyLanded; // where the message ends: their inbox and my Trash, else my inbox
    };
    const std::vector<Case> cases{
        {"no answer to the copy, before the server made it", 1, theirs, Operation::append, When::beforeDoing,
         false, false},
        {"no answer to the copy, after the server made it", 2, theirs, Operation::append, When::afterDoing,
         false, true},
        {"no answer to the original's move, before its server did it", 3, mine, Operation::move,
         When::beforeDoing, false, true},
        {"no answer to the original's move, after its server did it", 4, mine, Operation::move,
         When::afterDoing, false, true},
        {"killed between the copy and the original's move", 5, mine, Operation::move, When::beforeDoing, true,
         true},
    };
    // Filled in as the cases run: "hello" stays in my inbox, as its copy was never made, while
    // "again", "third", "fourth" and "fifth" end in both my Trash and their inbox.
    std::vector<std::string> expected[3]; // my inbox, my Trash, their inbox
    const AccountRecord them = account(theirAccount);
    // Holds on to the unfinished task past the loop, so that it can be brought to its end once
    // everything is checked.
    std::optional<Task<MailActions::Move>> killed;
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        const MessageEntry moving = entry(mineIn("INBOX"), each.uid);
        (each.copyLanded ? expected[1] : expected[0]).push_back(moving.message.subject);
        if (each.copyLanded)
            expected[2].push_back(moving.message.subject);
        each.hanging->hang(each.write, each.when);
        // The killed case gets actions of its own on the same store, standing for the process that
        // dies.
        auto running = each.killed
                           ? std::make_shared<MailActions>(context.get_executor(), store, lookup, raw, clock)
                           : actions;
        auto move = running->move(moving, folderRecord(theirsIn("INBOX")), me);
        runUntil([&each] { return each.hanging->isHanging(); });
        // This case has to stay last: another step of the clock would run out its bound and turn
        // the kill into an ordinary failure.
        if (each.killed) {
            // Its write never ends; the restart's start-up puts its leaving mark back.
            killed = move;
            MailDatabase restarted(directory.path() / "mail.sqlite", tree);
            continue;
        }
        clock.advance(MailActions::writeBound);
        const auto said = failure(move);
        // The same error whichever step was cut, even where no copy was made: from here, silence
        // looks the same in each case.
        EXPECT_EQ(said, ActionError::inBothPlaces());
        EXPECT_NE(said->userMessage().find("may now be in both accounts"), std::string::npos);
        EXPECT_FALSE(placementAt(mineIn("INBOX"), each.uid)->isLeaving);
    }

    // Fresh actions remember nothing of the moves above, so what is left to finish has to be found
    // from what was kept on disk.
    auto restarted = std::make_shared<MailActions>(context.get_executor(), store, lookup, raw, clock);
    auto passes = [this, &them] {
        now += 1min;
        settle(engine->sync(me));
        settle(engine->sync(them));
    };
    // The first pass brings the store up to date with both servers before finishTransfers settles
    // what is left; the second picks up the moves it made.
    passes();
    wait(restarted->finishTransfers());
    passes();

    // Expected subjects are in the order of the cases and the servers' in order of arrival, so
    // both are sorted before comparing.
    auto sorted = [](std::vector<std::string> subjects) {
        std::sort(subjects.begin(), subjects.end());
        return subjects;
    };
    for (auto& each : expected)
        each = sorted(each);
    EXPECT_EQ(sorted(subjectsOnServer(*server, "INBOX")), expected[0]);
    EXPECT_EQ(sorted(subjectsOnServer(*server, "Trash")), expected[1]);
    EXPECT_EQ(sorted(subjectsOnServer(*otherServer, "INBOX")), expected[2]);
    // Each store folder must also match its server folder, which catches a stale or doubled row
    // that the server checks above cannot see.
    for (const auto& [holder, accountID, path] : {std::tuple{server, myAccount, "INBOX"},
                                                  {server, myAccount, "Trash"},
                                                  {otherServer, theirAccount, "INBOX"}}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(sorted(subjectsInStore(folderID(accountID, path))),
                  sorted(subjectsOnServer(*holder, path)));
    }
    // No transfer is left on record, including the one whose copy never landed, so a later start
    // has nothing to repeat.
    EXPECT_TRUE(TransferJournal(TransferJournal::besideStore(store)).entries().empty());
    // The killed process's last write, let end: nobody hears what it says.
    mine->release();
    failure(*killed);
}

// A leaving mark committed by an answer the bound cut short would hide the message until the next start,
// and no later move could take it.
TEST_F(MailActionsTest, AnAnswerCutByTheBoundAfterItsChangeCommittedIsPutBack) {
    // The promise keeps the database's writer busy, so the move's leaving mark has to queue behind
    // a write that ends when the test says so.
    std::promise<void> busy;
    std::shared_future<void> released = busy.get_future().share();
    boost::asio::co_spawn(context, database->writer().write([released](Connection&) { released.wait(); }),
                          boost::asio::detached);
    auto move = actions->move(entry(mineIn("INBOX"), 1), folderRecord(mineIn("Work")), me);
    runUntil([this] { return clock.sleeperCount() == 2; }); // the answer's bound and the write's
    // The bound runs out while the mark is still waiting. Freeing the writer afterwards lets the
    // mark commit for a gesture that has already been cut, and putting it back has to come after
    // that commit.
    clock.advance(MailActions::writeBound);
    busy.set_value();

    EXPECT_EQ(failure(move), ActionError::notAnswered("Move"));
    EXPECT_FALSE(placementAt(mineIn("INBOX"), 1)->isLeaving);
    EXPECT_EQ(server->count(Operation::move), 0);
    // A second move shows the message can be taken again. It gets UID 1 in Work because the first
    // never reached the server.
    EXPECT_EQ(wait(actions->move(entry(mineIn("INBOX"), 1), folderRecord(mineIn("Work")), me)).destinationUID,
              1);
}

} // namespace
} // namespace tolmo::testing
