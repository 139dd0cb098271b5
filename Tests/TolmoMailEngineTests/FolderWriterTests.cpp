/*
 * Checks what guards a write to a server folder and what is recorded in the store afterwards. The
 * tests send flag changes, moves and appends through one FolderWriter, set on the mine object what
 * the server reports about UIDVALIDITY and new UIDs, and then compare server, store, files and
 * log. A write needs a folder the store still knows and a matching UIDVALIDITY; a move also needs
 * the UID to exist on the server. Failures arrive as ActionError, which the fixture turns into a
 * value to compare.
 */
#include "ActionsFixture.h"
#include "TolmoIMAP/Connection/IMAPErrors.h"
#include "TolmoMail/Engine/Actions/FolderWriter.h"

#include <filesystem>

namespace tolmo::testing {
namespace {

using imap::IMAPConnectionFailure;
using imap::IMAPSessionError;
using imap::MessageFlag;

struct FolderWriterTest : ActionsFixture {
    FolderWriter writer{store, lookup};
    AccountRecord me = account(myAccount);

    // Runs the write to its end and gives nullopt for success, dropping its result. Only an
    // ActionError becomes a value; an exception of another type escapes and fails the test.
    template <class T> std::optional<ActionError> failureOf(boost::asio::awaitable<T> write) {
        try {
            run(std::move(write));
        } catch (const ActionError& error) {
            return error;
        }
        return std::nullopt;
    }
    // Flags UID 1 of the given folder. The write starts only when the returned awaitable is run,
    // so failureOf sees its exceptions.
    boost::asio::awaitable<void> flagFirst(FolderRecord folder) {
        return writer.setFlag(MessageFlag::flagged, true, 1, std::move(folder), me, "Flag");
    }
};

TEST_F(FolderWriterTest, AWriteGoesOnOnlyWhenTheServersUIDValidityIsTheStoredOne) {
    struct Case {
        std::optional<std::int64_t> stored;
        std::optional<std::int64_t> server;
        bool goesOn;
        std::string logged;
    };
    // UIDs mean something only under one UIDVALIDITY, so 7 against 8 must stop the write, or UID 1
    // could name another message. With nothing stored, the server's 1234 is adopted, but a 0 is
    // refused even then, as is a server that names none while 7 is stored.
    const std::vector<Case> cases{
        {std::nullopt, 1234, true, "adopting UIDVALIDITY 1234 for folder {id}"},
        {7, 7, true, ""},
        {7, 8, false, "refused to write to folder {id}: UIDVALIDITY stored 7, server 8"},
        {7, std::nullopt, false, "refused to write to folder {id}: UIDVALIDITY stored 7, server none"},
        {std::nullopt, 0, false, "refused to write to folder {id}: UIDVALIDITY stored none, server 0"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.logged);
        // The address difference gives the row's index, which works because each is a reference
        // into the vector. A folder of its own keeps the UIDVALIDITY stored for one row out of the
        // next.
        const std::string path = "Case " + std::to_string(&each - cases.data());
        addServerFolder(path, 1234);
        addServerMessage(path, "subject", recently);
        const std::int64_t id = addFolder(myAccount, path);
        if (each.stored)
            run(store.open(id, *each.stored));
        // Sets what selecting the folder reports; the folder on the server is created with 1234 in
        // each round.
        mine->selectionUIDValidity = each.server;
        // The log grows over all rows, so only the lines after this point belong to the current
        // one.
        const std::size_t linesBefore = logged("FolderWriter").size();

        auto error = failureOf(flagFirst(folder(id)));

        EXPECT_EQ(error, each.goesOn ? std::nullopt : std::optional(ActionError::folderChanged("Flag")));
        EXPECT_EQ(server->message(path, 1).flags.isFlagged, each.goesOn);
        if (each.goesOn && !each.stored) {
            EXPECT_EQ(folder(id).uidValidity, 1234);
        }
        std::vector<std::string> lines = logged("FolderWriter");
        std::vector<std::string> added(lines.begin() + linesBefore, lines.end());
        std::string expected = each.logged;
        if (auto at = expected.find("{id}"); at != std::string::npos)
            expected.replace(at, 4, std::to_string(id));
        EXPECT_EQ(added, expected.empty() ? std::vector<std::string>{} : std::vector<std::string>{expected});
    }
}

TEST_F(FolderWriterTest, AFolderRecordWithoutIdOrGoneFromTheStoreIsNoDestinationAndTheServerIsNotAsked) {
    FolderRecord unsaved(myAccount, "INBOX", "Inbox", "/", FolderRole::inbox, true);
    EXPECT_EQ(failureOf(writer.move(1, false, unsaved, folder(mineIn("Work")), me, "Move")),
              ActionError::noDestination());
    FolderRecord vanished = folder(mineIn("INBOX"));
    // The record looks complete but its id is not in the store, so the writer has to look the
    // folder up and cannot rely on the record it was handed.
    vanished.id = 999;
    EXPECT_EQ(failureOf(flagFirst(vanished)), ActionError::noDestination());
    EXPECT_EQ(server->count(Operation::setFlag) + server->count(Operation::move), 0);
}

TEST_F(FolderWriterTest, AMoveOfAUIDTheServerNoLongerHoldsRemovesTheLocalCopyAndItsFileAndMovesNothing) {
    const auto inbox = folder(mineIn("INBOX"));
    const auto file = tree.fileURL({{"me@x.org", *inbox.directory}, 1}, true);
    ASSERT_TRUE(std::filesystem::exists(file));
    // Removed behind the store's back: the store still holds UID 1 and its file when the move
    // begins.
    server->expunge("INBOX", 1);

    EXPECT_EQ(failureOf(writer.move(1, false, inbox, folder(mineIn("Work")), me, "Move")),
              ActionError::gone());
    EXPECT_EQ(heldUIDs(inbox.id.value()), (std::vector<std::int64_t>{2}));
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(server->count(Operation::move), 0);
    EXPECT_EQ(logged("FolderWriter"),
              (std::vector<std::string>{"UID 1 is no longer in folder " + std::to_string(*inbox.id) +
                                        "; its placement goes"}));
}

TEST_F(FolderWriterTest, AMoveCarriesTheCopyToTheNewUIDOrRemovesItWhenTheServerNamedNone) {
    for (bool namesUIDs : {true, false}) {
        SCOPED_TRACE(namesUIDs);
        // The first round moves UID 1 and the second UID 2, since the first message has left the
        // INBOX by then.
        const std::int64_t uid = namesUIDs ? 1 : 2;
        mine->moveNamesUIDs = namesUIDs;
        const auto expected = namesUIDs ? std::optional<std::int64_t>(1) : std::nullopt;
        auto newUID =
            run(writer.move(uid, uid == 2, folder(mineIn("INBOX")), folder(mineIn("Work")), me, "Move"));
        EXPECT_EQ(newUID, expected);
        EXPECT_FALSE(placementAt(mineIn("INBOX"), uid));
        // Only the move the server named a UID for carried its copy.
        EXPECT_EQ(heldUIDs(mineIn("Work")), (std::vector<std::int64_t>{1}));
    }
    EXPECT_EQ(subjectsOnServer(*server, "Work"), (std::vector<std::string>{"hello", "again"}));
    EXPECT_EQ(folder(mineIn("INBOX")).serverCount, 0);
    EXPECT_EQ(folder(mineIn("INBOX")).serverUnread, 0);
    // Both moves are counted, even the one without a new UID, so Work counts 2 messages while the
    // store holds one copy.
    EXPECT_EQ(folder(mineIn("Work")).serverCount, 2);
    EXPECT_EQ(folder(mineIn("Work")).serverUnread, 1);
}

TEST_F(FolderWriterTest, AMoveIntoTheTrashTakesEveryFolderOnlyWhenTheAccountHasAllMail) {
    // The round without All Mail has to come first, because the folder added in the other round
    // stays on the account.
    for (bool hasAllMail : {false, true}) {
        SCOPED_TRACE(hasAllMail);
        const std::string path = hasAllMail ? "All Mail" : "Plain";
        addServerFolder(path, 7, hasAllMail ? std::optional(FolderRole::allMail) : std::nullopt);
        const std::int64_t inboxUID = addServerMessage("INBOX", "twice" + path, recently);
        addServerMessage(path, "twice" + path, recently);
        // Brings both copies into the store, so that the move has a second one to take away or
        // leave.
        sync(myAccount);
        const std::int64_t other = mineIn(path);
        ASSERT_EQ(heldUIDs(other).size(), 1u);

        run(writer.move(inboxUID, false, folder(mineIn("INBOX")), folder(mineIn("Trash")), me, "Move"));

        EXPECT_EQ(heldUIDs(other).size(), hasAllMail ? 0u : 1u);
        EXPECT_EQ(subjectsInStore(mineIn("Trash")).back(), "twice" + path);
    }
}

TEST_F(FolderWriterTest, AnAppendRecordsTheArrivalOnlyWhenTheServerNamesTheNewUID) {
    const auto work = folder(mineIn("Work"));
    // Work counts nothing after the first append and 1 after the second, although the server then
    // holds two messages: unlike a move, an append without a new UID leaves the counts alone.
    for (bool namesUID : {false, true}) {
        mine->appendNamesUID = namesUID;
        auto uid =
            run(writer.append(rawMessage("copied"), {false, false, false}, recently, work, me, "Move"));
        EXPECT_EQ(uid.has_value(), namesUID);
        EXPECT_EQ(folder(*work.id).serverCount, namesUID ? 1 : 0);
        EXPECT_EQ(folder(*work.id).serverUnread, namesUID ? 1 : 0);
    }
    EXPECT_EQ(server->uids("Work").size(), 2u);
    EXPECT_EQ(server->message("Work", 2).internalDate, recently);
}

TEST_F(FolderWriterTest, AServerFailureIsARefusalButACommandThatTimedOutMayHaveBeenCarriedOut) {
    struct Case {
        std::exception_ptr injected;
        ActionError expected;
        std::string logged;
    };
    // Only a timeout leaves open whether the server acted, so it answers notAnswered; a NO and a
    // broken connection both answer refused. The log names the kind of error and hides its text
    // and the account.
    const std::vector<Case> cases{
        {std::make_exception_ptr(IMAPSessionError::commandFailed("NO [CANNOT] no")),
         ActionError::refused("Move"), "Move failed in <private>: IMAPMailServer.SessionError <private>"},
        {std::make_exception_ptr(IMAPConnectionFailure::broken("reset")), ActionError::refused("Move"),
         "Move failed in <private>: IMAPClientConnection.Failure <private>"},
        {std::make_exception_ptr(IMAPConnectionFailure::timedOut()), ActionError::notAnswered("Move"),
         "Move failed in <private>: IMAPClientConnection.Failure <private>"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.logged);
        server->inject(Operation::move, each.injected);
        EXPECT_EQ(
            failureOf(writer.move(1, false, folder(mineIn("INBOX")), folder(mineIn("Work")), me, "Move")),
            each.expected);
        EXPECT_EQ(logged("FolderWriter").back(), each.logged);
        // No failure touches the local copy, not even the timeout, so each round can try UID 1
        // again.
        EXPECT_TRUE(placementAt(mineIn("INBOX"), 1));
    }
}

TEST(ConfirmedUIDsTest, TheAskedUIDsAreSplitInAskedOrderByWhatTheServerHolds) {
    // A UID asked for twice is kept twice: 5, 6, 5 against a server holding 5 gives 5, 5 confirmed
    // and 6 missing.
    ConfirmedUIDs some({5, 6, 5}, {5});
    EXPECT_EQ(some.confirmed, (std::vector<std::int64_t>{5, 5}));
    EXPECT_EQ(some.missing, (std::vector<std::int64_t>{6}));
    ConfirmedUIDs none({5, 6}, {});
    EXPECT_TRUE(none.confirmed.empty());
    EXPECT_EQ(none.missing, (std::vector<std::int64_t>{5, 6}));
}

} // namespace
} // namespace tolmo::testing
