// Gestures that meet a slow server or another client: a put-back that must not undo what came after it, a
// flag on a message moved away meanwhile, and a transfer whose original has just vanished.

#include "ActionsFixture.h"
#include "HeldGestures.h"

namespace tolmo::testing {
namespace {

using imap::MessageFlag;
using When = ScriptedMailServer::When;

struct RacingGestureTest : ActionsFixture {
    AccountRecord me = account(myAccount);
    std::int64_t inbox = mineIn("INBOX");

    Task<void> flag(MessageFlag which, bool value, std::int64_t uid = 1) {
        return actions->setFlag(which, value, entry(inbox, uid), me);
    }
    // The destination belongs to the other account, so this is a transfer from one server to
    // another and not a move within one.
    Task<void> moveAway(std::int64_t uid, const std::string& path) {
        auto moving = actions->move(entry(inbox, uid), folderRecord(theirsIn(path)), me);
        return ending(context.get_executor(), moving);
    }
};

// The first gesture's write hangs until the bound cuts it; what else happened meanwhile must survive its
// put-back, in the store as on the server.
TEST_F(RacingGestureTest, APutBackUndoesOnlyItsOwnGestureAndOnlyWhereNothingLaterChangedIt) {
    struct Case {
        std::string name;
        When when; // of the cut write, on message 1 (neither read nor flagged)
        // Both gestures are functions, so that they begin in their turn, after the flags are
        // reset, and not while the table is built.
        std::function<Task<void>()> cut;
        std::function<std::vector<Task<void>>()> meanwhile;
        MessageFlags after;
    };
    const std::vector<Case> cases{
        {"flag cut, then mark read", When::beforeDoing, [this] { return flag(MessageFlag::flagged, true); },
         [this] { return std::vector<Task<void>>{flag(MessageFlag::seen, true)}; },
         MessageFlags{true, false, false}},
        {"flag cut after the server did it, then unflag and flag again", When::afterDoing,
         [this] { return flag(MessageFlag::flagged, true); },
         [this] {
             // The cut write would put the flag back to unset, but the last gesture has set it
             // again since, so message 1 must stay flagged.
             return std::vector<Task<void>>{flag(MessageFlag::flagged, false),
                                            flag(MessageFlag::flagged, true)};
         },
         MessageFlags{false, true, false}},
        {"mark read cut while another client flags it and a sync brings that", When::beforeDoing,
         [this] { return flag(MessageFlag::seen, true); },
         [this] {
             // The put-back may take away only the read mark; the flag that came from the other
             // client has to stay.
             server->setFlags("INBOX", 1, {false, true, false});
             // On the pool's other connection, while the write holds the first.
             settle(engine->sync(me));
             return std::vector<Task<void>>{};
         },
         MessageFlags{false, true, false}},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        // Each case starts from a message without flags on both sides, since the case before left
        // some set.
        server->setFlags("INBOX", 1, {});
        sync(myAccount);
        ASSERT_EQ(placementAt(inbox, 1)->flags(), MessageFlags{});

        mine->hang(Operation::setFlag, each.when);
        Task<void> cut = each.cut();
        // The first write must already be hanging before anything else happens, or the gestures
        // could reach the server in another order.
        runUntil([this] { return mine->isHanging(); });
        auto later = each.meanwhile();
        // The later answers are in; only the hung write's bound still runs.
        runUntil([this] { return clock.sleeperCount() == 1; });
        // Advancing the clock earlier could also run out the bounds of the later gestures, which
        // are expected to succeed.
        clock.advance(MailActions::writeBound);
        EXPECT_TRUE(failure(cut)) << "the cut write is reported";
        for (auto& task : later) {
            auto error = failure(task);
            EXPECT_EQ(error, std::nullopt) << (error ? error->userMessage() : "");
        }

        // Store and server are checked apart, because a put-back made in only one of them would
        // leave the two disagreeing until a later sync.
        EXPECT_EQ(placementAt(inbox, 1)->flags(), each.after);
        EXPECT_EQ(server->message("INBOX", 1).flags, each.after);
    }
}

TEST_F(RacingGestureTest, AFlagOnAMessageAnotherClientTookAwayIsGoneAndItsStaleCopyGoes) {
    addServerMessage("INBOX", "third", recently);
    addServerMessage("INBOX", "fourth", recently);
    sync(myAccount);
    struct Case {
        std::string name;
        std::int64_t uid;
        MessageFlag flag;
        bool duringTheWrite; // else before the gesture
    };
    const std::vector<Case> cases{
        {"flagged after the other client expunged it", 1, MessageFlag::flagged, false},
        {"read after the other client expunged it", 2, MessageFlag::seen, false},
        {"expunged while the flag was on its way", 3, MessageFlag::flagged, true},
        {"expunged while the read mark was on its way", 4, MessageFlag::seen, true},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        // The write is held before the server does it, so the message can vanish between the
        // gesture and its effect. In the other cases it is gone before the gesture starts, while
        // the store still has its copy.
        if (each.duringTheWrite)
            mine->hang(Operation::setFlag, When::beforeDoing);
        else
            server->expunge("INBOX", each.uid);
        Task<void> gesture = flag(each.flag, true, each.uid);
        if (each.duringTheWrite) {
            runUntil([this] { return mine->isHanging(); });
            server->expunge("INBOX", each.uid);
            // Once released, the write goes on to a message that no longer exists.
            mine->release();
        }
        EXPECT_EQ(failure(gesture), ActionError::gone());
        // The placement goes with the failed gesture itself; no sync runs between the two.
        EXPECT_FALSE(placementAt(inbox, each.uid));
    }
    // One line for each case: a message found missing is logged once, whichever way it went.
    EXPECT_EQ(logged("FolderWriter").size(), cases.size());
    EXPECT_TRUE(server->uids("INBOX").empty());
    EXPECT_TRUE(subjectsInStore(inbox).empty());
}

TEST_F(RacingGestureTest, ATransferWhoseOriginalHasJustVanishedSaysItIsGone) {
    struct Case {
        std::string name;
        std::int64_t uid;
        bool bytesHeld; // else they are fetched, and are not there
    };
    const std::vector<Case> cases{
        {"its bytes were to be fetched", 1, false},
        {"its bytes were held, so the copy was made and taken back", 2, true},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        // Fetching the raw message first puts its bytes in the store, so the transfer can make its
        // copy before it finds the original gone. Without them it fails at the fetch.
        if (each.bytesHeld)
            ASSERT_TRUE(settle(raw(entry(inbox, each.uid))));
        server->expunge("INBOX", each.uid);
        EXPECT_EQ(failure(moveAway(each.uid, "INBOX")), ActionError::gone());
        EXPECT_FALSE(placementAt(inbox, each.uid));
    }
    // Neither case may leave a copy in the destination folder.
    EXPECT_TRUE(otherServer->uids("INBOX").empty());
    // Only UID 2 got as far as a copy, and taking it back leaves it in the other account's Trash.
    // UID 1 had no bytes to copy and leaves nothing there.
    EXPECT_EQ(subjectsOnServer(*otherServer, "Trash"), std::vector<std::string>{"again"});
    EXPECT_EQ(logged("FolderWriter"),
              (std::vector<std::string>{
                  "UID 1 is no longer in folder " + std::to_string(inbox) + "; its placement goes",
                  "UID 2 is no longer in folder " + std::to_string(inbox) + "; its placement goes"}));
}

} // namespace
} // namespace tolmo::testing
