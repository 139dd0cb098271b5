// The gestures of the mail viewer on its selected message over the real library and store: what the list
// shows at once, where the selection goes, what the user is told, and how a move is taken back.

#include "TolmoIMAP/Connection/IMAPErrors.h"
#include "TolmoMail/Viewer/DeleteQuestion.h"
#include "ViewerFixture.h"

#include <functional>

using namespace tolmo;
using namespace tolmo::testing;

namespace {

// Holds the two flags the gestures touch, so that list, store and server can be compared in one
// step. Equality covers both members: a gesture that sets its own flag but loses the other one
// still fails.
struct Flags {
    bool seen;
    bool flagged;
    friend bool operator==(const Flags&, const Flags&) = default;
};

// GoogleTest prints a failed comparison through this operator; without it a mismatch would appear
// as raw bytes. The bools print as digits, as in "{seen 1, flagged 0}".
std::ostream& operator<<(std::ostream& out, const Flags& flags) {
    return out << "{seen " << flags.seen << ", flagged " << flags.flagged << "}";
}

struct MailViewerActionsTest : ViewerFixture {
    // Runs while the fixture is constructed, after its ViewerFixture base and before the test
    // body, so each test begins with the three messages on show.
    std::int64_t id = accountOnShow(3); // the list: Message 3, 2, 1

    Flags onServer(std::int64_t uid) {
        const auto flags = server->message("INBOX", uid).flags;
        return {flags.isSeen, flags.isFlagged};
    }
    // Throws when the list lacks the subject. Inside a runUntil condition that means a missing row
    // ends the test with an exception and does not count as "not yet".
    Flags listedFlags(const std::string& subject) {
        for (const auto& entry : viewer->messages())
            if (entry.message.subject == subject)
                return {entry.placement.isSeen, entry.placement.isFlagged};
        throw std::out_of_range(subject);
    }
    // Shown, and marked read by the showing.
    void read(const std::string& subject, std::int64_t uid) {
        select(subject);
        shown(subject);
        // Waits until the mark of reading has reached the server. A caller can then count or fail
        // the next setFlag without catching this one.
        runUntil([&] { return onServer(uid).seen; });
    }
    std::optional<std::string> selectedSubject() const {
        const auto entry = viewer->selectedMessage();
        return entry ? std::optional(entry->message.subject) : std::nullopt;
    }
    // Keeps the returned UIDs in a local, so that begin and end belong to the same container.
    std::set<std::int64_t> onServerIn(const std::string& path) {
        const auto uids = server->uids(path);
        return {uids.begin(), uids.end()};
    }
    // Needs a toast on show, since the current one is dereferenced directly. The tests wait for a
    // toast's text before they press it.
    void pressToast() { toasts->press(toasts->current()->id); }
    // A toast of another kind yields a null pointer here and counts as offering no Undo. Like
    // pressToast, it needs a toast on show.
    bool toastOffersUndo() const {
        const auto* result = std::get_if<Toast::Result>(&toasts->current()->kind);
        return result && result->actionLabel == "Undo";
    }
};

// Gestures made faster than the store answers: each builds on the ones before it, in the list at once,
// then in the store and on the server.
TEST_F(MailViewerActionsTest, QuickGesturesEndInTheStateTheUserChose) {
    // One run of gestures made back to back on a message that is already read and not flagged,
    // with the flags it must end in.
    struct Case {
        const char* name;
        std::vector<std::function<void(MailViewer&)>> gestures;
        Flags chosen;
    };
    const auto flag = [](MailViewer& viewer) { viewer.setFlagged(true); };
    const auto unflag = [](MailViewer& viewer) { viewer.setFlagged(false); };
    const auto markRead = [](MailViewer& viewer) { viewer.setRead(true); };
    const auto markUnread = [](MailViewer& viewer) { viewer.setRead(false); };
    // Each case starts from {seen 1, flagged 0}, because read() comes first. The third then goes
    // to {1, 1}, to {0, 1} and back to {1, 1}: marking unread and read again must not lose the
    // flag set before.
    const Case cases[] = {
        {"flag, then unflag", {flag, unflag}, {true, false}},
        {"mark unread, then flag", {markUnread, flag}, {false, true}},
        {"flag, mark unread, mark read", {flag, markUnread, markRead}, {true, true}},
    };
    // Each case takes a message of its own, UID 3, then 2, then 1, so no flags carry over. A
    // fourth case would need a longer list than the fixture's three.
    std::int64_t uid = 3;
    for (const auto& [name, gestures, chosen] : cases) {
        SCOPED_TRACE(name);
        const std::string subject = "Message " + std::to_string(uid);
        read(subject, uid);
        // Taken after read(), so the write that marked the message read is already in the count.
        // Each gesture is expected to cost one write of its own: three gestures wait for the count
        // to rise by exactly three, and merging them would leave the wait unmet.
        const auto written = server->count(Operation::setFlag) + gestures.size();
        for (const auto& gesture : gestures)
            gesture(*viewer);
        // Nothing waits between the last gesture and this check, so the list has to change within
        // the calls themselves.
        EXPECT_EQ(listedFlags(subject), chosen) << "at once";
        runUntil([&] { return std::size_t(server->count(Operation::setFlag)) == written; });
        EXPECT_EQ(onServer(uid), chosen);
        // A full sync after the writes reads the server again; an older state left behind there
        // would come back into the store and the list.
        run(library->syncAll());
        runUntil([&] { return listedFlags(subject) == chosen && !viewer->messages().empty(); });
        // Reads the store's own row, since the list can show a gesture before the store holds it.
        const auto stored = *run(store.entry(listedID(subject)));
        EXPECT_EQ((Flags{stored.placement.isSeen, stored.placement.isFlagged}), chosen);
        EXPECT_EQ(onServer(uid), chosen);
        --uid;
    }
}

TEST_F(MailViewerActionsTest, AFailedFlagChangeShowsTheOldFlagsAndNamesTheGesture) {
    read("Message 3", 3);
    // Injected after read() has seen its own flag arrive. Any earlier, the failure could hit the
    // mark of reading and leave the flag gesture to succeed.
    server->inject(Operation::setFlag,
                   std::make_exception_ptr(imap::IMAPSessionError::commandFailed("NO nope")));
    viewer->setFlagged(true);
    // Checked before anything waits, so the refusal has not come back yet and the list still shows
    // the user's wish.
    EXPECT_TRUE(listedFlags("Message 3").flagged);
    toasted("Flag did not go through; the message is back as it was.");
    runUntil([&] { return !listedFlags("Message 3").flagged; });
    // The log line names the gesture and the type of the error; the server's "NO nope" does not
    // appear in it.
    EXPECT_EQ(logged("MailViewer").back(), "Flag failed: MailActions.ActionError <private>");
}

TEST_F(MailViewerActionsTest, ADeleteAsksUnlessToldNotToAndSelectsTheNeighbour) {
    select("Message 2");
    viewer->deleteMessage();
    runUntil([&] { return confirmations.question().has_value(); });
    EXPECT_EQ(confirmations.question()->request, DeleteQuestion::request());
    // Cancels with the box for not asking again ticked. The tick must count with a yes and be
    // dropped here, or a cancelled delete would silence later questions.
    answer(ConfirmationAnswer::second, true);
    // The sync gives a move started by mistake the time to show before the entries are counted.
    run(library->syncAll());
    EXPECT_EQ(viewer->messages().size(), 3u) << "cancelled: nothing moves";
    EXPECT_FALSE(settings.hasStoredValue(SettingsKey::mailConfirmDelete)) << "and nothing is stored";
    EXPECT_EQ(selectedSubject(), "Message 2");

    viewer->deleteMessage();
    answer(ConfirmationAnswer::yes, true);
    runUntil([&] { return selectedSubject() == "Message 1"; });
    EXPECT_EQ(viewer->reading().kind(), ReadingState::Kind::loading)
        << "the neighbour below, before the move";
    listed(2);
    toasted("Moved to Trash.");
    EXPECT_TRUE(toastOffersUndo());
    EXPECT_EQ(onServerIn("Trash").size(), 1u);
    EXPECT_FALSE(settings.value(SettingsKey::mailConfirmDelete));

    // The last entry gives way to the one above it, now without a question.
    viewer->deleteMessage();
    // No wait is needed here, unlike after the first delete: with the question switched off, the
    // selection moves within the call. The list was 3, 1 with Message 1 selected, so there is no
    // entry below and the one above is taken.
    EXPECT_EQ(selectedSubject(), "Message 3");
    listed(1);
    EXPECT_FALSE(confirmations.question());
    // The only entry leaves nothing selected.
    viewer->archive();
    EXPECT_EQ(viewer->selectedMessageID(), std::nullopt);
    EXPECT_EQ(viewer->reading(), ReadingState::nothingSelected());
    listed(0);
    toasted("Message archived.");
    EXPECT_EQ(onServerIn("Archive").size(), 1u);
}

TEST_F(MailViewerActionsTest, EachMoveIsTakenBackOnceFromTheListOrItsToast) {
    const auto work = folderID(id, "Work");
    // The list's Undo, then the toast's while it still shows: the second finds the move spent.
    select("Message 3");
    viewer->move(work);
    toasted("Message moved.");
    // Stops the test if nothing was registered, since the steps below depend on this entry.
    ASSERT_TRUE(viewer->undoList().canUndo());
    EXPECT_EQ(viewer->undoList().actionName(), "Move");
    viewer->undoList().undo();
    // Pressed with no wait after undo(), while the move's own toast is still on show. Once the
    // take-back had reported, its toast would be the current one.
    pressToast();
    EXPECT_EQ(toast(), "This move was already undone.");
    toasted("Message put back.");
    listed(3);
    EXPECT_EQ(onServerIn("Work").size(), 0u);
    EXPECT_FALSE(viewer->undoList().canUndo());

    // The toast's Undo takes its move out of the list, which then reaches the move before it.
    select("Message 3");
    viewer->move(work);
    toasted("Message moved.");
    select("Message 2");
    viewer->archive();
    toasted("Message archived.");
    // The toast on show belongs to the archive, the later of two moves still open. Pressing it
    // must remove that entry from the list and leave the move to Work for the undo below.
    pressToast();
    toasted("Message put back.");
    EXPECT_TRUE(viewer->undoList().canUndo());
    viewer->undoList().undo();
    // The text "Message put back." is already on show from the first take-back, so waiting for it
    // would prove nothing. The list and the server's folder are watched instead.
    runUntil([&] { return viewer->messages().size() == 3 && onServerIn("Work").empty(); });
    EXPECT_TRUE(onServerIn("Archive").empty());
    EXPECT_FALSE(viewer->undoList().canUndo());

    // A move the server names no UID for cannot be taken back: no Undo, nothing registered.
    scripted->moveNamesUIDs = false;
    select("Message 1");
    viewer->move(work);
    toasted("Message moved.");
    EXPECT_FALSE(toastOffersUndo());
    EXPECT_FALSE(viewer->undoList().canUndo());
}

TEST_F(MailViewerActionsTest, AMoveThatFailsBringsTheMessageBackAndLeavesTheSelection) {
    select("Message 3");
    server->inject(Operation::move,
                   std::make_exception_ptr(imap::IMAPSessionError::commandFailed("NO nope")));
    viewer->move(folderID(id, "Work"));
    // The selection goes to the neighbour at once, before the server has refused the move.
    EXPECT_EQ(selectedSubject(), "Message 2");
    toasted("Move did not go through; the message is back as it was.");
    listed(3);
    // Message 3 is back at the top, yet the selection stays on Message 2: a late failure must not
    // pull the user away from what they are reading now.
    EXPECT_EQ(selectedSubject(), "Message 2");
}

TEST_F(MailViewerActionsTest, ATakeBackThatFailsNamesItselfAndStaysSpent) {
    select("Message 3");
    viewer->move(folderID(id, "Work"));
    toasted("Message moved.");
    // Injected once the first move has finished, so that it hits the move back.
    server->inject(Operation::move,
                   std::make_exception_ptr(imap::IMAPSessionError::commandFailed("NO nope")));
    viewer->undoList().undo();
    toasted("Undo move did not go through; the message is back as it was.");
    // The message is still in Work because the move back was refused.
    EXPECT_EQ(onServerIn("Work").size(), 1u);
    EXPECT_FALSE(viewer->undoList().canUndo()) << "spent, though it failed";
    EXPECT_EQ(logged("MailViewer").back(), "Undo move failed: MailActions.ActionError <private>");
}

// Three ways for a gesture to lack a target: nothing selected, a move into the folder the message
// is already in, and a folder ID that names none. None may change the list or the selection.
TEST_F(MailViewerActionsTest, GesturesWithoutAPlaceToGoDoNothing) {
    const auto inbox = folderID(id, "INBOX");
    viewer->deleteMessage();
    viewer->archive();
    viewer->move(folderID(id, "Work"));
    viewer->setFlagged(true);
    select("Message 3");
    viewer->move(inbox);
    viewer->move(999999);
    // Gives a wrongly started operation the time to show before the checks.
    run(library->syncAll());
    EXPECT_EQ(viewer->messages().size(), 3u);
    EXPECT_EQ(selectedSubject(), "Message 3");
    EXPECT_FALSE(confirmations.question());
}

TEST_F(MailViewerActionsTest, NextAndPreviousStepAlongTheListAndStopAtItsEnds) {
    struct Step {
        int offset;
        std::string lands;
    };
    // The steps run on one viewer, each from where the last one landed. With indexes 0 to 2, a
    // step of 5 from index 0 is held at 2 (Message 1), and -7 from there is held at 0 (Message 3).
    const Step steps[] = {
        {1, "Message 3"},                                        // no selection: the first (newest)
        {1, "Message 2"},  {1, "Message 1"},  {1, "Message 1"},  // the last stays
        {-1, "Message 2"}, {-1, "Message 3"}, {-1, "Message 3"}, // the first stays
        {5, "Message 1"},  {-7, "Message 3"},                    // clamped, never wrapped
    };
    for (const auto& [offset, lands] : steps) {
        viewer->chooseAdjacentMessage(offset);
        EXPECT_EQ(selectedSubject(), lands) << offset;
    }
    viewer->setSelectedMessageID(999999);
    viewer->chooseAdjacentMessage(-1);
    EXPECT_EQ(selectedSubject(), "Message 3") << "a selection the list lacks starts again at the first";
}

} // namespace
