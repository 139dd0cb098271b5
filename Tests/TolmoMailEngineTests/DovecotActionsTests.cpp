// The message actions against a real Dovecot laid out like Gmail: each gesture shows in the store at once
// and, once its write is through, on the server as doveadm reads it. Each test delivers its own messages.

#include "DovecotEngineFixture.h"
#include "HeldGestures.h"
#include "LoopWaiting.h"
#include "StoredOrFetchedBytes.h"
#include "TolmoMail/Engine/Actions/GestureNames.h"
#include "TolmoMail/Engine/Actions/MailActions.h"
#include "TolmoPlatform/ManualClock.h"

#include <fstream>

namespace tolmo::testing {
namespace {

using imap::MessageFlag;
using Operation = ScriptedMailServer::Operation;
using When = ScriptedMailServer::When;

// Two users of the same server: the first owns the account the gestures start from, the second
// receives what is moved to another account.
const std::string me = "tolmo";
const std::string them = "tolmo2";

// Runs the actions against real mailboxes and compares two views of a message: storedCopy reads
// the store, and serverCopy asks the server past the client. Writes of my account go through a
// scripted wrapper, so a test can stop one before or after the server carries it out. Messages are
// found by Message-ID, because a move gives them a new UID.
struct DovecotActionsTest : DovecotEngineFixture {
    void SetUp() override {
        DovecotEngineFixture::SetUp();
        // A skip inside the base SetUp returns only from that function, so this one has to stop by
        // itself before it uses the signed-in session.
        if (IsSkipped())
            return;
        mine = std::make_shared<ScriptedMailServer>(signedIn->server(storedAccount()));
        // The actions were built with the lookup before SetUp runs, so the servers have to be
        // entered here, before a test's first gesture or sync.
        servers[accountID] = mine;
        servers[theirAccountID] = imap::test::gmailLikeMailServer(them);
    }

    std::int64_t theirAccountID = addAccount("you@y.org");
    std::shared_ptr<ScriptedMailServer> mine;
    // The bound on a write runs on this clock, so it passes only when a test advances it. A slow
    // answer from the real server can't trip it by accident.
    ManualClock clock;
    std::shared_ptr<MailActions> actions = std::make_shared<MailActions>(
        context.get_executor(), store, lookup, storedOrFetchedBytes(store, engine), clock);

    // Names of this run's own messages on a server that repeated runs share.
    inline static int runs = 0;
    // The counter goes up with each fixture built in this process, so the first test's
    // "gesture-flag" becomes "gesture-flag-1" and a repeat of it gets another number.
    const std::string suffix = "-" + std::to_string(++runs);
    std::string messageID(const std::string& name) const { return "<" + name + suffix + "@x.org>"; }

    // Delivered by doveadm, with `flags` (IMAP flag words) set; its UID in `path`.
    std::int64_t save(const std::string& user, const std::string& path, const std::string& name,
                      const std::string& flags = "") {
        const auto file = directory.path() / (name + ".eml");
        const auto bytes = rawMessage(name + suffix, messageID(name));
        // The stream is a temporary that is destroyed at the end of this statement, which flushes
        // and closes the file before doveadm reads it below.
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        const auto& dovecotServer = DovecotTestServer::gmailLike();
        EXPECT_TRUE(dovecotServer.doveadm("save -u " + user + " -m " + shellQuoted(path) + " < " +
                                          shellQuoted(file.string())));
        // The UID is looked up by Message-ID after the delivery. If the message did not arrive,
        // value() throws and the test ends here.
        const std::int64_t uid = serverCopy(user, path, messageID(name)).value().uid;
        if (!flags.empty()) {
            // The flag words go quoted as one argument, which also keeps the shell from taking the
            // backslash of \Seen.
            EXPECT_TRUE(dovecotServer.doveadm("flags add -u " + user + " " + shellQuoted(flags) +
                                              " mailbox " + shellQuoted(path) + " uid " +
                                              std::to_string(uid)));
        }
        return uid;
    }

    // The whole message at `uid` as doveadm prints it.
    static std::string serverText(const std::string& user, const std::string& path, std::int64_t uid) {
        auto text = DovecotTestServer::gmailLike().doveadm("fetch -u " + user + " text mailbox " +
                                                           shellQuoted(path) + " uid " + std::to_string(uid));
        EXPECT_TRUE(text && !text->empty()) << path << " " << uid;
        return text.value_or("");
    }

    FolderRecord folderOf(std::int64_t account, const std::string& path) {
        return storedFolders(account).at(path);
    }
    FolderRecord myFolder(const std::string& path) { return folderOf(accountID, path); }
    MessageEntry entry(const std::string& path, std::int64_t uid) {
        // Reads the entry as the store has it now, so a gesture begun with it starts from what a
        // list would show, even when the server has moved on. The message must have been synced
        // first.
        for (const auto& placement : placements(*myFolder(path).id))
            if (placement.uid == uid)
                return *run(store.entry(*placement.id));
        throw std::out_of_range("no copy at UID " + std::to_string(uid) + " in " + path);
    }
    // The stored copy of the message with `messageID` in the folder, leaving ones too.
    std::optional<PlacementRecord> storedCopy(const FolderRecord& folder, const std::string& id) {
        for (const auto& placement : placements(*folder.id))
            if (run(store.entry(*placement.id))->message.messageIDHeader == id)
                return placement;
        return std::nullopt;
    }

    // Another connection of the same account, racing the gestures.
    void otherMoves(std::int64_t uid, const std::string& to) {
        // run returns only when the coroutine has ended, so the other connection's write is done
        // on the server before the test goes on.
        run(otherConnection->withWriter(
            "INBOX", [uid, to](imap::MailServerWriter& writer) -> boost::asio::awaitable<void> {
                std::vector<std::int64_t> uids{uid};
                co_await writer.move(std::move(uids), "INBOX", to);
            }));
    }
    void otherFlags(std::int64_t uid, MessageFlag flag) {
        run(otherConnection->withWriter(
            "INBOX", [uid, flag](imap::MailServerWriter& writer) -> boost::asio::awaitable<void> {
                std::vector<std::int64_t> uids{uid};
                co_await writer.setFlag(flag, true, std::move(uids), "INBOX");
            }));
    }
    Task<void> flagging(std::int64_t uid, MessageFlag flag) {
        // The entry is taken from the store at the moment of the call, and no sync comes first.
        // Tests rely on that to act on a stale copy.
        return actions->setFlag(flag, true, entry("INBOX", uid), storedAccount());
    }

    template <class T> T wait(Task<T> task) { return settle(context, task.value()); }
    void runUntil(const std::function<bool()>& done) { testing::runUntil(context, done); }
    Task<void> moving(std::int64_t uid, const FolderRecord& to) {
        Task<MailActions::Move> move = actions->move(entry("INBOX", uid), to, storedAccount());
        // Drops the Move that the task would give, so that moves and flag gestures are both
        // Task<void>. A test that wants to undo a move calls the actions directly, since undo
        // needs that value.
        return ending(context.get_executor(), move);
    }
};

// Takes each gesture through two states: while its write is held, the store already shows the
// change and the server does not; once it is through, both agree. All the messages are delivered
// and synced before the first gesture, and each gesture has its own.
TEST_F(DovecotActionsTest, EveryGestureShowsInTheStoreAtOnceAndOnTheServerOnceItsWriteIsThrough) {
    const std::int64_t flagged = save(me, "INBOX", "gesture-flag");
    const std::int64_t read = save(me, "INBOX", "gesture-read");
    // Delivered both read and flagged, so that the double gesture below has two flags to clear.
    const std::int64_t unread = save(me, "INBOX", "gesture-unread", "\\Seen \\Flagged");
    const std::int64_t moved = save(me, "INBOX", "gesture-move");
    const std::int64_t deleted = save(me, "INBOX", "gesture-delete");
    sync();
    const FolderRecord inbox = myFolder("INBOX");
    const FolderRecord trash =
        *MailActions::destination(MailActions::Destination::deletion, run(store.folders(accountID)));
    ASSERT_EQ(trash.path, "Trash");
    // The server also lists the message under All Mail. The Delete row checks that it disappears
    // there, which would prove nothing had it not been there before.
    ASSERT_TRUE(storedCopy(myFolder("[Gmail]/All Mail"), messageID("gesture-delete")));

    auto flagsInStore = [&](const std::string& name) { return storedCopy(inbox, messageID(name))->flags(); };
    auto flagsOnServer = [&](const std::string& name) {
        return serverCopy(me, "INBOX", messageID(name)).value().flags;
    };
    // The returned check runs long after this call, when the string passed in is gone, so the name
    // is captured by copy. The rest is captured by reference and lives as long as the test.
    auto leaving = [&](const std::string& name) {
        return [&, name] {
            EXPECT_TRUE(storedCopy(inbox, messageID(name))->isLeaving);
            EXPECT_TRUE(serverCopy(me, "INBOX", messageID(name)));
        };
    };
    auto arrived = [&](const std::string& name, const std::string& path) {
        return [&, name, path] {
            EXPECT_FALSE(serverCopy(me, "INBOX", messageID(name)));
            const auto copy = serverCopy(me, path, messageID(name));
            // An ASSERT in a lambda leaves only the lambda. It guards the use of copy below but
            // does not stop the test.
            ASSERT_TRUE(copy);
            EXPECT_FALSE(storedCopy(inbox, messageID(name)));
            const auto stored = storedCopy(myFolder(path), messageID(name));
            ASSERT_TRUE(stored);
            EXPECT_EQ(stored->uid, copy->uid) << "the UID the server named";
            EXPECT_FALSE(stored->isLeaving);
        };
    };
    // Each row has a name, the server operation to hold, the gesture, the checks made while its
    // write is held, and the checks made once it is through.
    const std::vector<HeldGesture> gestures{
        {"Flag", Operation::setFlag,
         [&] {
             return actions->setFlag(MessageFlag::flagged, true, entry("INBOX", flagged), storedAccount());
         },
         [&] {
             EXPECT_TRUE(flagsInStore("gesture-flag").isFlagged);
             EXPECT_FALSE(flagsOnServer("gesture-flag").isFlagged);
         },
         [&] {
             // Compares the whole set of flags, so a write that set another flag besides would
             // fail here too.
             EXPECT_EQ(flagsOnServer("gesture-flag"), (MessageFlags{.isFlagged = true}));
             EXPECT_EQ(flagsInStore("gesture-flag"), (MessageFlags{.isFlagged = true}));
         }},
        {"Mark as read", Operation::setFlag,
         [&] { return actions->setFlag(MessageFlag::seen, true, entry("INBOX", read), storedAccount()); },
         [&] {
             EXPECT_TRUE(flagsInStore("gesture-read").isSeen);
             EXPECT_FALSE(flagsOnServer("gesture-read").isSeen);
         },
         [&] { EXPECT_EQ(flagsOnServer("gesture-read"), (MessageFlags{.isSeen = true})); }},
        {"Mark as unread and unflag", Operation::setFlag,
         [&] {
             // This first write is held as well, and nothing waits for its task by itself. The
             // row's last check expects no flags at all on the server, so it covers both writes.
             const Task<void> unflag =
                 actions->setFlag(MessageFlag::flagged, false, entry("INBOX", unread), storedAccount());
             // As a list shows it: the entry of the second gesture is read after the first answer.
             runUntil([&] { return !flagsInStore("gesture-unread").isFlagged; });
             return actions->setFlag(MessageFlag::seen, false, entry("INBOX", unread), storedAccount());
         },
         [&] {
             // The second answer needs no write of its own to have gone through.
             runUntil([&] { return flagsInStore("gesture-unread") == MessageFlags{}; });
             // The server still has both flags although the store has none, so neither write has
             // reached it yet.
             EXPECT_EQ(flagsOnServer("gesture-unread"), (MessageFlags{.isSeen = true, .isFlagged = true}));
         },
         [&] { EXPECT_EQ(flagsOnServer("gesture-unread"), MessageFlags{}); }},
        {"Move", Operation::move, [&] { return moving(moved, myFolder("Projects")); },
         leaving("gesture-move"), arrived("gesture-move", "Projects")},
        {"Delete", Operation::move, [&] { return moving(deleted, trash); }, leaving("gesture-delete"),
         [&] {
             // arrived only builds the check, so the second pair of parentheses is needed to run
             // it.
             arrived("gesture-delete", "Trash")();
             // Out of the inbox, out of All Mail: on the server and in the store alike.
             EXPECT_FALSE(serverCopy(me, "[Gmail]/All Mail", messageID("gesture-delete")));
             EXPECT_FALSE(storedCopy(myFolder("[Gmail]/All Mail"), messageID("gesture-delete")));
         }},
    };
    runHeldGestures(context, *mine, gestures);

    // A full pass after all the gestures must find nothing to disagree about, including in folders
    // that no row looked at.
    sync();
    expectStoreMatchesServer(accountID, me);
}

// Dovecot's All Mail is a virtual folder that takes no messages, as Gmail's does: an archive there is
// refused and the message is back in the inbox, on the server and in the store.
TEST_F(DovecotActionsTest, AnArchiveTheServerRefusesIsPutBackAndTheMessageStaysInTheInbox) {
    const std::int64_t uid = save(me, "INBOX", "archive-refused");
    sync();
    const auto archive =
        MailActions::destination(MailActions::Destination::archive, run(store.folders(accountID)));
    ASSERT_TRUE(archive);
    // This account has no folder the actions prefer for an archive, so All Mail is the
    // destination, and the move can be tried and refused.
    ASSERT_EQ(archive->path, "[Gmail]/All Mail");

    EXPECT_EQ(failure(context, moving(uid, *archive)), ActionError::refused("Move"));

    EXPECT_TRUE(serverCopy(me, "INBOX", messageID("archive-refused")));
    // A move marks the inbox copy as leaving at once. After the refusal the mark must be gone
    // again, not just the copy still there.
    EXPECT_FALSE(storedCopy(myFolder("INBOX"), messageID("archive-refused"))->isLeaving);
    // The All Mail copy was there before the gesture, and putting the move back must not take it
    // away.
    EXPECT_TRUE(storedCopy(myFolder("[Gmail]/All Mail"), messageID("archive-refused")));
}

// The undo is a second move, back from the destination, so it must start from the UID the message
// has there and not from the one it had in the inbox.
TEST_F(DovecotActionsTest, AnUndoBringsTheMessageBackToItsFolderOnTheServerAndInTheStore) {
    const std::int64_t uid = save(me, "INBOX", "undone", "\\Seen");
    sync();
    // Waits for the first move to be through before undoing it, and keeps its result, which undo
    // needs.
    auto move = wait(actions->move(entry("INBOX", uid), myFolder("Projects"), storedAccount()));
    ASSERT_EQ(move.destinationUID, serverCopy(me, "Projects", messageID("undone")).value().uid);

    wait(actions->undo(move, storedAccount()));

    EXPECT_FALSE(serverCopy(me, "Projects", messageID("undone")));
    EXPECT_FALSE(storedCopy(myFolder("Projects"), messageID("undone")));
    const auto back = serverCopy(me, "INBOX", messageID("undone"));
    ASSERT_TRUE(back);
    // The server gives a message that comes back a new and higher UID. The stored placement must
    // carry that one, or later gestures would name a message that no longer exists.
    EXPECT_GT(back->uid, uid) << "a new UID in the inbox";
    // The message was delivered as read and has been moved twice; the flag must have travelled
    // with it both ways.
    EXPECT_EQ(back->flags, (MessageFlags{.isSeen = true}));
    const auto stored = storedCopy(myFolder("INBOX"), messageID("undone"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->uid, back->uid);
    EXPECT_FALSE(stored->isLeaving);
}

// No single server command moves a message between two accounts, so the copy is appended on the
// other server and the original then goes to its own Trash. The flags and the full text must
// survive the transfer.
TEST_F(DovecotActionsTest, AMoveToTheOtherUserAppendsThereAndSendsTheOriginalToItsOwnTrash) {
    const std::int64_t uid = save(me, "INBOX", "across", "\\Seen \\Flagged");
    sync();
    // Their account needs a pass of its own so that the store knows the inbox the message is sent
    // to.
    sync(theirAccountID);
    const auto theirInbox = folderOf(theirAccountID, "INBOX");

    auto move = wait(actions->move(entry("INBOX", uid), theirInbox, storedAccount()));

    // The move reports no UID for the copy at the destination, and the undo tried further down is
    // answered with cannotUndo.
    EXPECT_EQ(move.destinationUID, std::nullopt);
    const auto copy = serverCopy(them, "INBOX", messageID("across"));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->flags, (MessageFlags{.isSeen = true, .isFlagged = true}));
    EXPECT_FALSE(serverCopy(me, "INBOX", messageID("across")));
    EXPECT_FALSE(serverCopy(me, "[Gmail]/All Mail", messageID("across")));
    const auto original = serverCopy(me, "Trash", messageID("across"));
    ASSERT_TRUE(original);
    // Whole, though the store held only its header block: the transfer read the bytes from the server.
    EXPECT_EQ(serverText(them, "INBOX", copy->uid), serverText(me, "Trash", original->uid));
    EXPECT_FALSE(storedCopy(myFolder("INBOX"), messageID("across")));
    // No sync of my account comes between the move and this check, so the actions themselves
    // recorded the Trash copy under the server's UID.
    EXPECT_EQ(storedCopy(myFolder("Trash"), messageID("across")).value().uid, original->uid);
    EXPECT_EQ(failure(context, actions->undo(move, storedAccount())), ActionError::cannotUndo());

    sync(theirAccountID);
    // After a pass of their account the store has the appended copy under the UID the server gave
    // it.
    EXPECT_EQ(storedCopy(folderOf(theirAccountID, "INBOX"), messageID("across")).value().uid, copy->uid);
}

// The server carries out the write, then says nothing: past the bound the change is put back, the user is
// told it may have reached the server, and the next pass shows what the server did, with nothing doubled.
TEST_F(DovecotActionsTest, AWriteTheServerDidButNeverAnsweredIsPutBackAndTheNextSyncConverges) {
    const std::int64_t flagged = save(me, "INBOX", "unanswered-flag");
    const std::int64_t moved = save(me, "INBOX", "unanswered-move");
    sync();

    // afterDoing lets the server carry out the flag and holds back only the answer.
    mine->hang(Operation::setFlag, When::afterDoing);
    auto flag = actions->setFlag(MessageFlag::flagged, true, entry("INBOX", flagged), storedAccount());
    // The write has to be held before the clock moves, so that the advance is what cuts it.
    runUntil([this] { return mine->isHanging(); });
    clock.advance(MailActions::writeBound);
    const auto flagFailure = failure(context, flag);
    ASSERT_EQ(flagFailure, ActionError::notAnswered("Flag"));
    EXPECT_NE(flagFailure->userMessage().find("may still have reached the server"), std::string::npos);
    // Store and server differ on purpose here: the store is back to unflagged while the server has
    // the flag. Only the sync below brings them together.
    EXPECT_FALSE(storedCopy(myFolder("INBOX"), messageID("unanswered-flag"))->isFlagged);
    EXPECT_TRUE(serverCopy(me, "INBOX", messageID("unanswered-flag")).value().flags.isFlagged);

    mine->hang(Operation::move, When::afterDoing);
    auto move = moving(moved, myFolder("Projects"));
    runUntil([this] { return mine->isHanging(); });
    clock.advance(MailActions::writeBound);
    EXPECT_EQ(failure(context, move), ActionError::notAnswered("Move"));
    EXPECT_FALSE(storedCopy(myFolder("INBOX"), messageID("unanswered-move"))->isLeaving);
    // The message has already left the inbox on the server, yet the store shows it there as a
    // normal copy until the next pass.
    EXPECT_FALSE(serverCopy(me, "INBOX", messageID("unanswered-move")));

    sync();
    EXPECT_TRUE(storedCopy(myFolder("INBOX"), messageID("unanswered-flag"))->isFlagged);
    EXPECT_FALSE(storedCopy(myFolder("INBOX"), messageID("unanswered-move")));
    EXPECT_EQ(storedCopy(myFolder("Projects"), messageID("unanswered-move")).value().uid,
              serverCopy(me, "Projects", messageID("unanswered-move")).value().uid);
    const auto held = messages();
    // The message is now known from Projects and was known from the inbox before. The pass must
    // not leave a second record of it.
    EXPECT_EQ(std::count_if(held.begin(), held.end(),
                            [&](const MessageRecord& each) {
                                return each.messageIDHeader == messageID("unanswered-move");
                            }),
              1);
}

// The first gesture's write hangs until the bound cuts it; what came after it, from this client or another
// connection, survives its put-back in the store as on the server.
TEST_F(DovecotActionsTest, APutBackUndoesOnlyItsOwnGestureWhileAnotherConnectionRaces) {
    // cut is the flag whose write never finishes, meanwhile does the competing work and returns
    // the tasks still to be checked, and after is what both store and server must show in the end.
    struct Case {
        std::string name;
        MessageFlag cut;
        std::function<std::vector<Task<void>>(std::int64_t)> meanwhile;
        MessageFlags after;
    };
    const std::vector<Case> cases{
        {"race-flag-then-read", MessageFlag::flagged,
         [this](std::int64_t uid) { return std::vector<Task<void>>{flagging(uid, MessageFlag::seen)}; },
         MessageFlags{.isSeen = true}},
        {"race-read-while-flagged-elsewhere", MessageFlag::seen,
         [this](std::int64_t uid) {
             otherFlags(uid, MessageFlag::flagged);
             // On the pool's other connection, while the cut write holds the first.
             settle(context, engine->sync(storedAccount()));
             return std::vector<Task<void>>{};
         },
         MessageFlags{.isFlagged = true}},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        const std::int64_t uid = save(me, "INBOX", each.name);
        sync();
        // Held before the server does anything, so the cut flag never reaches the server and must
        // be missing from the expected flags.
        mine->hang(Operation::setFlag, When::beforeDoing);
        Task<void> cut = flagging(uid, each.cut);
        runUntil([this] { return mine->isHanging(); });
        auto later = each.meanwhile(uid);
        // Waits until a single sleeper is left, the bound of the cut write. If the bound of a
        // later write were still running, the same advance could cut that one too.
        runUntil([this] { return clock.sleeperCount() == 1; });
        clock.advance(MailActions::writeBound);
        EXPECT_EQ(failure(context, cut), ActionError::notAnswered(GestureNames::ofFlag(each.cut, true)));
        // Work done in the meantime must succeed although the write before it was cut.
        for (auto& task : later)
            EXPECT_EQ(failure(context, task), std::nullopt);

        // In the first case flagged is cut and seen comes later, so only seen remains. Restoring
        // all the flags as they were before the cut gesture would lose it.
        EXPECT_EQ(storedCopy(myFolder("INBOX"), messageID(each.name))->flags(), each.after);
        EXPECT_EQ(serverCopy(me, "INBOX", messageID(each.name)).value().flags, each.after);
    }
}

// The gesture names a UID that the inbox no longer has, either from the start or from the moment
// the held write is let go. Both must end as gone and not as a refusal, and the stale inbox copy
// must leave the store without a sync.
TEST_F(DovecotActionsTest, AFlagOnAMessageAnotherConnectionMovedAwayIsGoneAndTheStaleCopyGoes) {
    struct Case {
        std::string name;
        bool duringTheWrite; // else before the gesture
    };
    const std::vector<Case> cases{{"moved-away-before", false}, {"moved-away-during", true}};
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        const std::int64_t uid = save(me, "INBOX", each.name);
        sync();
        if (each.duringTheWrite)
            mine->hang(Operation::setFlag, When::beforeDoing);
        else
            otherMoves(uid, "Projects");
        // In the first case the message has already moved on the server, but the store was not
        // synced since, so the entry is still found in the inbox.
        Task<void> flag = flagging(uid, MessageFlag::flagged);
        if (each.duringTheWrite) {
            runUntil([this] { return mine->isHanging(); });
            // The write is held before the server does it, so the move gets there first, and the
            // release then sends a flag for a UID that has left.
            otherMoves(uid, "Projects");
            mine->release();
        }
        EXPECT_EQ(failure(context, flag), ActionError::gone());
        EXPECT_FALSE(storedCopy(myFolder("INBOX"), messageID(each.name)));
        // The moved message must be untouched: no flag may follow it to its new folder.
        EXPECT_EQ(serverCopy(me, "Projects", messageID(each.name)).value().flags, MessageFlags{});
    }
    sync();
    expectStoreMatchesServer(accountID, me);
}

// The transfer needs the original's bytes and then its removal, and another connection has taken
// the original out of the inbox. The user is told that the message is gone, and nothing may be
// left in the other account.
TEST_F(DovecotActionsTest, AMoveToTheOtherUserWhoseOriginalAnotherConnectionMovedAwayIsGone) {
    const std::int64_t uid = save(me, "INBOX", "vanished-original");
    sync();
    sync(theirAccountID);
    // Moved after both passes, so the store still offers the inbox copy to the gesture.
    otherMoves(uid, "Projects");

    const auto said = failure(context, moving(uid, folderOf(theirAccountID, "INBOX")));

    EXPECT_EQ(said, ActionError::gone());
    EXPECT_EQ(said->userMessage(), "The message is no longer in this folder.");
    EXPECT_FALSE(storedCopy(myFolder("INBOX"), messageID("vanished-original")));
    // A copy here would double the message, since the original still exists in Projects.
    EXPECT_FALSE(serverCopy(them, "INBOX", messageID("vanished-original")));
    EXPECT_TRUE(serverCopy(me, "Projects", messageID("vanished-original")));
}

// Each cut write leaves its connection's conversation unknown: the pool lets it go and hands its slot back,
// so a third write and a pass still find both of the account's connections.
TEST_F(DovecotActionsTest, TwoWritesCutInARowLeaveThePoolWholeForTheNextWriteAndPass) {
    const std::int64_t first = save(me, "INBOX", "cut-first");
    const std::int64_t second = save(me, "INBOX", "cut-second");
    const std::int64_t third = save(me, "INBOX", "cut-third");
    sync();
    // The pool beneath the scripted wrapper; its occupancy shows how many connections are out at
    // the moment.
    const auto pooled = std::dynamic_pointer_cast<imap::IMAPMailServer>(signedIn->server(storedAccount()));
    ASSERT_TRUE(pooled);
    for (std::int64_t uid : {first, second}) {
        // Held after the server did it, so both cut flags are set on the server although the
        // gestures report no answer.
        mine->hang(Operation::setFlag, When::afterDoing);
        auto flag = flagging(uid, MessageFlag::flagged);
        runUntil([this] { return mine->isHanging(); });
        // The held write has its connection on loan. Once it is cut, the count must fall back to
        // 0, or a slot would be lost with each cut and two in a row would use up the pool.
        EXPECT_EQ(pooled->occupancy().lent, 1u);
        clock.advance(MailActions::writeBound);
        EXPECT_EQ(failure(context, flag), ActionError::notAnswered("Flag"));
        EXPECT_EQ(pooled->occupancy().lent, 0u);
    }

    // This write is not held and has to get a connection after both cuts.
    EXPECT_EQ(failure(context, flagging(third, MessageFlag::seen)), std::nullopt);
    sync();
    EXPECT_EQ(pooled->occupancy().lent, 0u);
    expectStoreMatchesServer(accountID, me);
    // The cut put this flag back in the store, but the server had set it, so the pass brings it in
    // again.
    EXPECT_TRUE(storedCopy(myFolder("INBOX"), messageID("cut-second"))->isFlagged);
}

} // namespace
} // namespace tolmo::testing
