// A server that stops answering, on the manual clock: a cut write or read leaves the account's two
// connections usable by what comes after it, and nothing waits for ever.

#include "ActionsFixture.h"
#include "TolmoIMAP/Connection/IMAPErrors.h"
#include "TolmoMail/Engine/BoundedSession.h"
#include "TolmoMail/Engine/SyncFailure.h"

namespace tolmo::testing {
namespace {

using imap::MessageFlag;
using Occupancy = imap::IMAPConnectionPool::Occupancy;
using When = ScriptedMailServer::When;

struct UnansweredServerTest : ActionsFixture {
    AccountRecord me = account(myAccount);

    // The pass's error, once it has ended.
    std::exception_ptr passFailure(Task<void> pass) {
        try {
            settle(pass.value());
        } catch (...) {
            return std::current_exception();
        }
        return nullptr;
    }
    // The error of a pass whose `hung` operation the server never answers: still running a second before
    // the bound, ended at it.
    std::exception_ptr passCutAtTheBound(Operation hung) {
        mine->hang(hung, When::beforeDoing);
        auto pass = Task<void>::start(context.get_executor(), [this] { return engine->sync(me); });
        runUntil([this] { return mine->isHanging() && clock.sleeperCount() == 1; });
        clock.advance(BoundedSession::bound - 1s);
        runUntil([this] { return clock.sleeperCount() == 1; });
        EXPECT_FALSE(pass.isFinished());
        EXPECT_EQ(myPool->occupancy(), (Occupancy{1, 0}));
        clock.advance(1s);
        return passFailure(pass);
    }
};

// Each cut write leaves its command's conversation unknown: its connection is let go and its slot comes
// back empty, so the pool never shrinks.
TEST_F(UnansweredServerTest, TwoCutWritesInARowLeaveBothSlotsForTheNextWriteAndPass) {
    const std::int64_t inbox = mineIn("INBOX");
    struct Cut {
        When when;
        std::int64_t uid;
        std::string name;
    };
    for (const auto& cut : {Cut{When::afterDoing, 1, "after the server did it"},
                            Cut{When::beforeDoing, 2, "before the server did it"}}) {
        SCOPED_TRACE(cut.name);
        mine->hang(Operation::setFlag, cut.when);
        auto flag = actions->setFlag(MessageFlag::flagged, true, entry(inbox, cut.uid), me);
        runUntil([this] { return mine->isHanging(); });
        EXPECT_EQ(myPool->occupancy(), (Occupancy{1, 0}));
        clock.advance(MailActions::writeBound);
        EXPECT_EQ(failure(flag), ActionError::notAnswered("Flag"));
        EXPECT_EQ(myPool->occupancy(), (Occupancy{0, 0}));
    }
    EXPECT_EQ(myPool->closed(), 2);

    wait(actions->setFlag(MessageFlag::seen, true, entry(inbox, 1), me));
    EXPECT_EQ(server->message("INBOX", 1).flags, (MessageFlags{true, true, false}));
    sync(myAccount);
    EXPECT_EQ(placementAt(inbox, 1)->flags(), (MessageFlags{true, true, false}));
    EXPECT_EQ(placementAt(inbox, 2)->flags(), (MessageFlags{true, false, false}));
    EXPECT_EQ(myPool->occupancy(), (Occupancy{0, 1}));
    EXPECT_EQ(myPool->opened() - myPool->closed(), 1);
}

TEST_F(UnansweredServerTest, AListNeverAnsweredEndsThePassAtItsBoundAndTheNextPassOpensAFreshConnection) {
    const int openedBefore = myPool->opened();
    auto error = passCutAtTheBound(Operation::listFolders);
    EXPECT_TRUE(imap::isConnectionLoss(error));
    EXPECT_EQ(SyncFailure::message(error),
              "Could not get new mail: The mail server did not answer within 120 seconds.");
    EXPECT_EQ(myPool->occupancy(), (Occupancy{0, 0}));

    addServerMessage("INBOX", "after the silence", recently);
    sync(myAccount);
    EXPECT_EQ(subjectsInStore(mineIn("INBOX")),
              (std::vector<std::string>{"hello", "again", "after the silence"}));
    EXPECT_EQ(myPool->opened(), openedBefore + 1);
    EXPECT_EQ(myPool->occupancy(), (Occupancy{0, 1}));
}

// The header fetches, several on the wire at once, are bounded by the silence since the last answer.
TEST_F(UnansweredServerTest, AHeaderFetchNeverAnsweredEndsThePassAtItsBound) {
    addServerMessage("INBOX", "unanswered", recently);
    auto error = passCutAtTheBound(Operation::fetchHeaders);
    EXPECT_TRUE(imap::isConnectionLoss(error));
    EXPECT_EQ(myPool->occupancy(), (Occupancy{0, 0}));
    sync(myAccount);
    EXPECT_EQ(subjectsInStore(mineIn("INBOX")), (std::vector<std::string>{"hello", "again", "unanswered"}));
}

} // namespace
} // namespace tolmo::testing
