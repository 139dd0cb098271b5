/*
 * Tests the transfer of a message between two accounts: copy it to the other server, have the copy
 * confirmed, then move the original to its own Trash. Each test disturbs one of these steps and
 * checks what remains on both servers, what the store says and which error comes out. When the
 * original does not leave, the copy is taken back by moving it to the other account's Trash; if
 * that fails too, both stay. The last test covers the choice of removable UIDs on its own.
 */
#include "ActionsFixture.h"
#include "TolmoIMAP/Connection/IMAPErrors.h"
#include "TolmoMail/Engine/Actions/TransferWriter.h"

namespace tolmo::testing {
namespace {

using imap::IMAPSessionError;

// Moves of my messages into their inbox, with a byte reader the test may replace.
struct TransferWriterTest : ActionsFixture {
    TransferWriter::RawReader reader = raw;
    // The lambda looks up `reader` at each call, so a test can assign a new reader after
    // `transfers` has been built.
    TransferWriter transfers{store, FolderWriter(store, lookup),
                             [this](MessageEntry entry) { return reader(std::move(entry)); }};
    AccountRecord me = account(myAccount);

    // Turns the outcome into a value: nullopt for success, else the ActionError. Any other
    // exception passes through and fails the test. The entry is looked up in the store, so a
    // message already gone from the server can still be tried.
    std::optional<ActionError> transfer(std::int64_t uid, const std::string& from = "INBOX") {
        try {
            run(transfers.transfer(entry(mineIn(from), uid), folder(mineIn(from)), folder(theirsIn("INBOX")),
                                   me, "Move"));
        } catch (const ActionError& error) {
            return error;
        }
        return std::nullopt;
    }
    std::vector<std::string> transferLines() const { return logged("TransferWriter"); }
};

TEST_F(TransferWriterTest, AMessageIsCopiedWholeWithItsFlagsAndDateAndTheOriginalGoesToItsOwnTrash) {
    EXPECT_EQ(transfer(2), std::nullopt);

    // An ASSERT, because the lines below read message 1 and make no sense without it.
    ASSERT_EQ(otherServer->uids("INBOX").size(), 1u);
    const auto& copy = otherServer->message("INBOX", 1);
    // The original had UID 2 in the inbox and has UID 1 in its Trash, so this also shows that it
    // arrived there unchanged.
    EXPECT_EQ(copy.bytes, server->message("Trash", 1).bytes);
    EXPECT_EQ(copy.bytes, rawMessage("again", "<again@x.org>"));
    EXPECT_TRUE(copy.flags.isSeen);
    EXPECT_EQ(copy.internalDate, utc(std::chrono::year(2026) / 3 / 2, 10h));
    EXPECT_EQ(server->uids("INBOX"), (std::vector<std::int64_t>{1}));
    EXPECT_EQ(subjectsInStore(mineIn("Trash")), (std::vector<std::string>{"again"}));
    EXPECT_EQ(folder(theirsIn("INBOX")).serverCount, 1);
    EXPECT_EQ(transferLines(),
              (std::vector<std::string>{"copied 1 message to another account, 1 let go by the source"}));
}

TEST_F(TransferWriterTest, OnlyBytesTheStoreHoldsWholeAreCopiedSoAHeaderBlockNeverStandsInForTheMessage) {
    const imap::Bytes whole = rawMessage("hello", "<hello@x.org>");
    struct Case {
        std::string name;
        TransferWriter::RawReader reader;
    };
    auto giving = [](std::optional<imap::Bytes> bytes) -> TransferWriter::RawReader {
        return
            [bytes](MessageEntry) -> boost::asio::awaitable<std::optional<imap::Bytes>> { co_return bytes; };
    };
    auto headerBlock = whole;
    // Cuts just after the blank line that ends the headers: if it is found at 60, the first 64
    // bytes stay, its four included.
    headerBlock.resize(std::string(whole.begin(), whole.end()).find("\r\n\r\n") + 4);
    auto cutShort = whole;
    // One byte short is enough to tell a cut read from a whole one by its size.
    cutShort.pop_back();
    const std::vector<Case> cases{
        {"the header block the store holds", giving(headerBlock)},
        {"nothing", giving(std::nullopt)},
        {"a failed read",
         [](MessageEntry) -> boost::asio::awaitable<std::optional<imap::Bytes>> {
             throw IMAPSessionError::commandFailed("NO gone");
             // Never reached, but a co_return makes the lambda a coroutine, so the error is thrown
             // when the read is awaited and not when the reader is called.
             co_return std::nullopt;
         }},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        reader = each.reader;
        EXPECT_EQ(transfer(1), ActionError::refused("Move"));
    }
    // Held whole in the store, yet not at the size the server gave: a read cut short.
    reader = raw;
    // Reading through `raw` first leaves the whole message in the store, so the refusal below
    // comes from the bytes handed over, not from a store without a body.
    run(reader(entry(mineIn("INBOX"), 1)));
    reader = giving(cutShort);
    EXPECT_EQ(transfer(1), ActionError::refused("Move"));

    // Covers all four attempts: the bytes are checked before anything is sent, so the other server
    // never sees an append.
    EXPECT_EQ(otherServer->count(Operation::append), 0);
    EXPECT_EQ(server->uids("INBOX"), (std::vector<std::int64_t>{1, 2}));
    EXPECT_FALSE(placementAt(mineIn("INBOX"), 1)->isLeaving);
}

TEST_F(TransferWriterTest, ACopyTheServerNamesNoUIDForIsNotConfirmedAndTheOriginalStays) {
    // The other server still stores the copy and only its UID is withheld. Without that
    // confirmation the original must not be moved, hence the count of zero moves below.
    theirs->appendNamesUID = false;
    EXPECT_EQ(transfer(1), ActionError::refused("Move"));
    EXPECT_EQ(server->uids("INBOX"), (std::vector<std::int64_t>{1, 2}));
    EXPECT_EQ(transferLines().back(), "the copy was not confirmed; the original stays where it was");
    EXPECT_EQ(server->count(Operation::move), 0);
}

TEST_F(TransferWriterTest, AnOriginalAlreadyInItsTrashStaysAndItsCopyIsTakenBack) {
    // Puts the original in its Trash beforehand, where it becomes UID 1. The transfer then starts
    // from the folder it would normally send the original to.
    run(FolderWriter(store, lookup)
            .move(1, false, folder(mineIn("INBOX")), folder(mineIn("Trash")), me, "Move"));
    EXPECT_EQ(transfer(1, "Trash"), ActionError::sourceKept("Move"));
    EXPECT_EQ(transferLines(), (std::vector<std::string>{
                                   "the original has no other Trash to go to",
                                   "copied 1 message to another account, 0 let go by the source",
                               }));
    EXPECT_EQ(subjectsOnServer(*server, "Trash"), (std::vector<std::string>{"hello"}));
    EXPECT_EQ(subjectsOnServer(*otherServer, "INBOX"), std::vector<std::string>{});
    // Taking back means a move to the other account's Trash, not a deletion, so the message can
    // still be found there.
    EXPECT_EQ(subjectsOnServer(*otherServer, "Trash"), (std::vector<std::string>{"hello"}));
}

// Another client took the original away: the copy goes back, and the user hears that the message is gone,
// not that it would not leave.
TEST_F(TransferWriterTest, AnOriginalThatVanishedFromItsServerHasItsCopyTakenBackAndIsGone) {
    run(raw(entry(mineIn("INBOX"), 1))); // held whole, so it can still be copied
    // Only the server loses the message. The store still has its entry, so the transfer begins
    // normally and fails when the original is to be moved.
    server->expunge("INBOX", 1);
    EXPECT_EQ(transfer(1), ActionError::gone());
    EXPECT_EQ(transferLines()[0], "the source would not let go: MailActions.ActionError");
    EXPECT_FALSE(placementAt(mineIn("INBOX"), 1));
    EXPECT_EQ(subjectsOnServer(*otherServer, "INBOX"), std::vector<std::string>{});
    EXPECT_EQ(subjectsOnServer(*otherServer, "Trash"), (std::vector<std::string>{"hello"}));
}

TEST_F(TransferWriterTest, AnOriginalItsServerWillNotMoveStaysAndItsCopyIsTakenBack) {
    // Fails only the source's move. The copy is taken back by a move on the other server, which
    // still works.
    server->inject(Operation::move, std::make_exception_ptr(IMAPSessionError::commandFailed("NO")));
    EXPECT_EQ(transfer(1), ActionError::sourceKept("Move"));
    EXPECT_EQ(subjectsOnServer(*server, "INBOX"), (std::vector<std::string>{"hello", "again"}));
    EXPECT_EQ(subjectsOnServer(*otherServer, "INBOX"), std::vector<std::string>{});
    EXPECT_EQ(subjectsOnServer(*otherServer, "Trash"), (std::vector<std::string>{"hello"}));
}

TEST_F(TransferWriterTest, WithoutATrashOnEitherSideTheMessageIsLeftInBothAccounts) {
    // The paths given are the ones that stay: transfer() still finds both inboxes afterwards,
    // while neither account has a Trash left. So the original cannot leave and the copy cannot be
    // taken back.
    run(store.removeFolders({"INBOX", "Work", "Archive"}, myAccount));
    run(store.removeFolders({"INBOX"}, theirAccount));
    EXPECT_EQ(transfer(1), ActionError::inBothPlaces());
    EXPECT_EQ(subjectsOnServer(*server, "INBOX"), (std::vector<std::string>{"hello", "again"}));
    EXPECT_EQ(subjectsOnServer(*otherServer, "INBOX"), (std::vector<std::string>{"hello"}));
}

TEST_F(TransferWriterTest, ACopyThatCannotBeTakenBackLeavesTheMessageInBothAccounts) {
    server->inject(Operation::move, std::make_exception_ptr(IMAPSessionError::commandFailed("NO")));
    // The second failure hits the attempt to take the copy back, after the source has already
    // refused to move the original.
    otherServer->inject(Operation::move, std::make_exception_ptr(IMAPSessionError::commandFailed("NO")));
    EXPECT_EQ(transfer(1), ActionError::inBothPlaces());
    EXPECT_EQ(transferLines().back(), "taking our copy back failed; both copies remain");
    EXPECT_EQ(subjectsOnServer(*server, "INBOX"), (std::vector<std::string>{"hello", "again"}));
    EXPECT_EQ(subjectsOnServer(*otherServer, "INBOX"), (std::vector<std::string>{"hello"}));
}

TEST(TransferTest, OnlyAttemptedUIDsWhoseCopiesWereConfirmedMayBeLetGo) {
    EXPECT_EQ(Transfer::removable({9}, {}), std::vector<std::int64_t>{});
    EXPECT_EQ(Transfer::removable({9}, {9}), std::vector<std::int64_t>{9});
    // The result follows the attempted list, order and repeats included: 9 is kept twice, 4 is
    // dropped as unconfirmed, and 7 is left out because it was never attempted.
    EXPECT_EQ(Transfer::removable({9, 4, 9}, {9, 7}), (std::vector<std::int64_t>{9, 9}));
}

} // namespace
} // namespace tolmo::testing
