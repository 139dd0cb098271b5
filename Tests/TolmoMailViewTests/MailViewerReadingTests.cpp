// The mail viewer's list and reading state over the real library and store.

#include "TolmoIMAP/Connection/IMAPErrors.h"
#include "TolmoMIME/MIMEPart.h"
#include "TolmoMail/Reading/MessageReaderSource.h"
#include "TolmoTestSupport/FileContents.h"
#include "ViewerFixture.h"

using namespace tolmo;
using namespace tolmo::testing;

namespace {

using Kind = ReadingState::Kind;

// Counts the viewer's tellings from construction on. The counter is declared before the
// subscription, so it is initialised before the callback can touch it. The subscription belongs to
// the viewer of that moment; one put in its place later is not counted.
struct MailViewerReadingTest : ViewerFixture {
    int told = 0;
    ChangeSignal::Subscription counting = viewer->changes().subscribe([this] { ++told; });

    // Takes the ID of a placement, the same kind that listedID returns and the selection uses. The
    // message's own ID, which rawMessage needs, is found inside the entry.
    std::optional<MessageEntry> storedEntry(std::int64_t placementID) {
        return run(store.entry(placementID));
    }
};

TEST_F(MailViewerReadingTest, TheListFollowsTheScopeAndOnlyTheAccountScopeIsKept) {
    const std::int64_t id = addAccount();
    addServerFolder("INBOX", 7, FolderRole::inbox);
    addServerFolder("Work", 8);
    for (int index = 1; index <= 3; ++index)
        addDatedMessage("INBOX", index);
    addDatedMessage("Work", 4);
    startAndSettle();
    EXPECT_EQ(viewer->scope(), std::nullopt) << "nothing starts before the shell settles the scope";

    viewer->settleScope();
    EXPECT_EQ(viewer->scope(), MailListScope::unified(FolderRole::inbox));
    listed(3);
    EXPECT_EQ(subjects(), (std::vector<std::string>{"Message 3", "Message 2", "Message 1"}));

    select("Message 2");
    // Reset after the selection has been made, so that just the three repeated assignments below
    // are counted.
    told = 0;
    viewer->setScope(MailListScope::unified(FolderRole::inbox));
    viewer->setSelectedMessageID(listedID("Message 2"));
    viewer->settleScope();
    EXPECT_EQ(told, 0) << "equal assignments store nothing and tell nobody";

    // With a single account, its INBOX holds the same three messages as the unified inbox, but it
    // is a different scope. That is enough to clear the selection, even though the rows look the
    // same.
    viewer->chooseAccount(AccountScope::account(id));
    EXPECT_EQ(settings.value(SettingsKey::mailListAccount), id);
    EXPECT_EQ(viewer->scope(), MailListScope::folder(folderID(id, "INBOX")));
    EXPECT_EQ(viewer->selectedMessageID(), std::nullopt) << "a new list clears the selection";
    EXPECT_EQ(viewer->reading(), ReadingState::nothingSelected());
    listed(3);

    viewer->setScope(MailListScope::folder(folderID(id, "Work")));
    listed(1);
    EXPECT_EQ(subjects(), std::vector<std::string>{"Message 4"});

    // Choosing all accounts is kept as the absence of a stored value, so the setting is removed
    // and not overwritten.
    viewer->chooseAccount(AccountScope::all());
    EXPECT_FALSE(settings.hasStoredValue(SettingsKey::mailListAccount));
    EXPECT_EQ(viewer->scope(), MailListScope::unified(FolderRole::inbox));

    // Without a scope the list is empty at once, with no wait for the store.
    viewer->setScope(std::nullopt);
    EXPECT_TRUE(viewer->messages().empty());

    // A stored account that is gone gives way to every account at the first settling.
    settings.set(id + 1, SettingsKey::mailListAccount);
    // Just one account was added, so id + 1 names none. The new viewer takes the stored value as
    // it finds it; settleScope() is what checks it against the accounts, falls back to all and
    // removes the setting.
    viewer = makeViewer();
    EXPECT_EQ(viewer->accountScope(), AccountScope::account(id + 1));
    viewer->settleScope();
    EXPECT_EQ(viewer->accountScope(), AccountScope::all());
    EXPECT_FALSE(settings.hasStoredValue(SettingsKey::mailListAccount));
    EXPECT_EQ(viewer->scope(), MailListScope::unified(FolderRole::inbox));
}

TEST_F(MailViewerReadingTest, TheListHoldsTheNewestOfTheScopeUpToItsLimit) {
    // Three more than the list may hold, so the oldest three must drop out. With a limit of L the
    // server has messages 1 to L + 3, and the newest L are 4 to L + 3, which is why the last row
    // is Message 4.
    const int count = MailViewer::listLimit + 3;
    const std::int64_t id = addAccount();
    addServerFolder("INBOX", 7, FolderRole::inbox);
    for (int index = 1; index <= count; ++index)
        addDatedMessage("INBOX", index);
    // Synced before the library starts, while the loop still runs dry: a pass this long would outlast
    // the step-by-step waits.
    EngineFixture::run(library->engine()->sync(account(id)));
    startAndSettle();
    viewer->chooseAccount(AccountScope::account(id));
    listed(MailViewer::listLimit);
    EXPECT_EQ(viewer->messages().front().message.subject, "Message " + std::to_string(count));
    EXPECT_EQ(viewer->messages().back().message.subject, "Message 4");
}

TEST_F(MailViewerReadingTest, ASelectedHeaderBlockIsFetchedStoredWholeShownAndMarkedRead) {
    accountOnShow(2);
    // Records the kind at each telling of the reading field, so a needless telling shows up as an
    // extra element, even when the state is the same.
    std::vector<Kind> kinds;
    auto readings = viewer->changes(MailViewer::Field::reading).subscribe([&] {
        kinds.push_back(viewer->reading().kind());
    });
    const std::int64_t newest = listedID("Message 2");
    EXPECT_EQ(run(store.rawMessage(*storedEntry(newest)->message.id)), std::nullopt) << "a header block only";

    select("Message 2");
    EXPECT_EQ(viewer->reading(), ReadingState::loading(*viewer->selectedMessage()));
    shown("Message 2");
    EXPECT_EQ(kinds, (std::vector<Kind>{Kind::loading, Kind::showing}));
    EXPECT_NE(viewer->reading().content()->html.find("Body of Message 2"), std::string::npos);
    // The body of UID 2 was asked for and no other: Message 1 stays a header block until it is
    // selected.
    EXPECT_EQ(bodiesAsked(), std::vector<std::int64_t>{2});
    EXPECT_TRUE(run(store.rawMessage(*storedEntry(newest)->message.id))) << "kept whole";
    // The mark of reading reaches the server some time after the page shows, so it has to be
    // waited for.
    runUntil([&] { return server->message("INBOX", 2).flags.isSeen; });
    EXPECT_TRUE(viewer->selectedMessage()->placement.isSeen);

    // Selecting it again reloads nothing, and a permission given stays.
    viewer->loadRemoteContent();
    // The same ID again is no new selection. A reload here would show the message anew and take
    // back the permission just given.
    viewer->setSelectedMessageID(newest);
    EXPECT_TRUE(viewer->allowsRemoteContent());
    // Still two, so neither the permission nor the repeated selection told the reading field's
    // subscribers.
    EXPECT_EQ(kinds.size(), 2u);

    // Every other selection takes the permission back.
    select("Message 1");
    // Checked before the new page shows: the permission falls with the selection itself, so the
    // next message cannot load remote content under the old one.
    EXPECT_FALSE(viewer->allowsRemoteContent());
    shown("Message 1");
    viewer->setSelectedMessageID(999999);
    EXPECT_EQ(viewer->reading(), ReadingState::nothingSelected()) << "an id the list does not hold";
    EXPECT_FALSE(viewer->allowsRemoteContent());
}

// Walks through the states in turn: nothing on show, loading, showing with a remote image, and
// showing with the permission given. The answer is yes in the third alone.
TEST_F(MailViewerReadingTest, RemoteContentCanBeLoadedOnlyWhileThePageHasSomeNotYetAllowed) {
    accountOnShow(0);
    InMemoryMailServer::Message message;
    // Built by hand because the page needs an HTML body with a remote image. It is added to a
    // server whose account is already on show, so a sync has to bring it into the list.
    message.bytes = toBytes("From: a@x.org\r\nSubject: Pictures\r\nDate: 2 Mar 2026 10:00:00 +0000\r\n"
                            "Content-Type: text/html\r\n\r\n<img src=\"https://e.x/a.png\">\r\n");
    message.internalDate = now;
    server->addMessage("INBOX", std::move(message));
    run(library->syncAll());
    listed(1);
    EXPECT_FALSE(viewer->canLoadRemoteContent()) << "nothing on show";
    select("Pictures");
    EXPECT_FALSE(viewer->canLoadRemoteContent()) << "still loading";
    shown("Pictures");
    EXPECT_TRUE(viewer->canLoadRemoteContent());
    // The reading pane asks through its source, and hears of the permission from it.
    ViewerReaderSource pane(*viewer);
    // The permission has a signal of its own in the pane, and giving it once must be told exactly
    // once.
    int permissionTold = 0;
    const auto subscription = pane.permissionChanges().subscribe([&] { ++permissionTold; });
    EXPECT_EQ(pane.reading().kind(), Kind::showing);
    pane.loadRemoteContent();
    EXPECT_TRUE(pane.allowsRemoteContent());
    EXPECT_EQ(permissionTold, 1);
    EXPECT_FALSE(viewer->canLoadRemoteContent());
}

TEST_F(MailViewerReadingTest, FailedLoadsReadAsSentencesAndMarkNothing) {
    accountOnShow(2);
    // Fails the fetch of the body while the row stays in the list, so the message can still be
    // selected.
    server->inject(Operation::fetchBody,
                   std::make_exception_ptr(imap::IMAPConnectionFailure::unreachable("no route to host")));
    select("Message 2");
    runUntil([&] { return viewer->reading().kind() == Kind::failed; });
    // The sentence speaks of the server in general terms; the "no route to host" of the error is
    // not shown to the user.
    EXPECT_EQ(viewer->reading(),
              ReadingState::failed(*viewer->selectedMessage(),
                                   "Could not load this message: The mail server could not be reached."));

    // The list still has the row because nothing has synced since. Selecting it therefore starts a
    // fetch for a message the server no longer holds, which must read differently from a failed
    // connection.
    server->expunge("INBOX", 1); // by another client; the store has not heard yet
    select("Message 1");
    runUntil([&] { return viewer->reading().kind() == Kind::failed; });
    EXPECT_EQ(viewer->reading().sentence(), "This message is no longer on the server.");

    // Now the store hears of the removal, and the list shrinks to Message 2 while Message 1 is the
    // one on show.
    run(library->syncAll());
    runUntil([&] { return viewer->messages().size() == 1; });
    EXPECT_FALSE(server->message("INBOX", 2).flags.isSeen) << "a failed load marks nothing read";
    EXPECT_EQ(viewer->reading().kind(), Kind::failed) << "a message that leaves the list stays on show";
}

// A load overtaken by a later selection writes nothing: not its content, not the failure its fetch ends
// with once it is dropped, not the mark of having been read.
TEST_F(MailViewerReadingTest, ASlowLoadOvertakenByALaterSelectionWritesNothing) {
    // One way for the overtaken fetch to end. A null failure lets it finish normally after its
    // delay; otherwise it ends with the given error.
    struct Case {
        const char* name;
        std::exception_ptr failure;
    };
    const Case cases[] = {
        {"a slow fetch", nullptr},
        {"a slow fetch that fails on its way out",
         std::make_exception_ptr(imap::IMAPConnectionFailure::unreachable("connection reset"))},
    };
    // Each case uses up two messages, the slow one and the one that overtakes it: 4 and 3 in the
    // first, 2 and 1 in the second. A third case would need six.
    accountOnShow(4);
    int older = 4;
    for (const auto& [name, failure] : cases) {
        SCOPED_TRACE(name);
        const std::string slow = "Message " + std::to_string(older--);
        const std::string quick = "Message " + std::to_string(older--);
        // Taken before the slow session starts, so that the wait further down ends with this
        // case's session and not an earlier one.
        const int endedBefore = paced->slowSessionsEnded();
        // Applies to the next session, so it has to stand before the selection that opens it.
        paced->slowNextSession(std::chrono::seconds(20), failure);
        select(slow);
        // Makes sure the slow fetch is really under way. Without this wait the second selection
        // could come before there was any load to overtake.
        runUntil([&] { return paced->isWaiting(); });
        select(quick);
        shown(quick);
        // A copy of the whole state, so the comparison at the end catches a changed message, page
        // or sentence as well as a changed kind.
        const ReadingState showing = viewer->reading();
        // Moves the test's own clock by the full delay, which releases the held session without
        // twenty real seconds passing.
        clock.advance(std::chrono::seconds(20));
        runUntil([&] { return paced->slowSessionsEnded() > endedBefore; });
        // The session has ended, but what follows from it may still be under way. The sync gives a
        // stray write the time to land before the checks.
        run(library->syncAll());
        EXPECT_EQ(viewer->reading(), showing);
        EXPECT_FALSE(viewer->messages().empty());
        // The slow message was selected but never shown, and being shown is what marks a message
        // read.
        EXPECT_FALSE(storedEntry(listedID(slow))->placement.isSeen) << "the overtaken message stays unread";
        EXPECT_EQ(toast(), "");
    }
}

TEST_F(MailViewerReadingTest, AnInvitationOnShowHasItsStoredResponseAndTakesAnAnswer) {
    const std::int64_t id = addAccount();
    addServerFolder("INBOX", 7, FolderRole::inbox);
    InMemoryMailServer::Message message;
    message.bytes = toBytes(
        contents(std::filesystem::path(TOLMO_SOURCE_DIR) / "Tests/TolmoMIMETests/Data/invitation.eml"));
    message.internalDate = now;
    server->addMessage("INBOX", std::move(message));
    addDatedMessage("INBOX", 1);
    startAndSettle();
    viewer->chooseAccount(AccountScope::account(id));
    listed(2);

    // Without the calendar an invitation shows with no response and takes no answer.
    select("Invitation: Planning");
    shown("Invitation: Planning");
    // With no calendar set, the answer is dropped within the call: the viewer is not left
    // answering and no response appears.
    viewer->answerInvitation("ACCEPTED");
    EXPECT_FALSE(viewer->isAnsweringInvitation());
    EXPECT_EQ(viewer->invitationResponse(), std::nullopt);

    auto calendar = std::make_shared<StoredInvitations>();
    calendar->statuses["abc-123@example.com"] = "TENTATIVE";
    // Set while the invitation is already on show. The test then goes to another message and back,
    // so that the invitation is selected afresh with the calendar in place.
    viewer->setInvitations(calendar);
    select("Message 1");
    shown("Message 1");
    EXPECT_TRUE(calendar->lookedUp.empty()) << "a message without an invitation asks nothing";
    select("Invitation: Planning");
    // The stored response is waited for by itself, since it is looked up for the selected
    // invitation and need not be there at once.
    runUntil([&] { return viewer->invitationResponse() == "TENTATIVE"; });

    viewer->answerInvitation("ACCEPTED");
    // True as soon as the call returns, before the calendar has replied; it turns false again
    // whether the answer succeeds or fails.
    EXPECT_TRUE(viewer->isAnsweringInvitation());
    runUntil([&] { return !viewer->isAnsweringInvitation(); });
    EXPECT_EQ(viewer->invitationResponse(), "ACCEPTED");
    EXPECT_EQ(calendar->statuses["abc-123@example.com"], "ACCEPTED");

    // From here the calendar refuses. The user is told, and the viewer keeps "ACCEPTED", the last
    // answer that went through, instead of the "DECLINED" that did not.
    calendar->fails = true;
    viewer->answerInvitation("DECLINED");
    toasted("Your answer to the invitation was not sent.");
    EXPECT_FALSE(viewer->isAnsweringInvitation());
    EXPECT_EQ(viewer->invitationResponse(), "ACCEPTED");
    EXPECT_EQ(logged("MailViewer").back(), "invitation answer failed: Error <private>");
}

} // namespace
