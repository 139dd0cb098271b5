// The mail viewer over the real library, store and engine against the local Dovecot laid out like Gmail:
// every gesture shows in the model at once and on the server (as doveadm reads it) after.

#include "TolmoMail/Viewer/MailViewer.h"
#include "TolmoMailEngineTests/DovecotEngineFixture.h"
#include "TolmoMailEngineTests/LoopWaiting.h"
#include "TolmoMailEngineTests/MainQueueBinding.h"
#include "TolmoMailEngineTests/ScriptedFolderWatch.h"
#include "TolmoPlatform/ManualClock.h"

namespace tolmo::testing {
namespace {

const std::string me = "tolmo";

struct MailViewerDovecotTest : DovecotEngineFixture {
    MainQueueBinding mainQueue{context};
    ManualClock clock; // the library's schedule and backfill wait for it, so bodies come only when asked
    std::shared_ptr<AccountHealth> health = std::make_shared<AccountHealth>(context.get_executor());
    ScriptedWatches watches;
    std::pair<MailLibrary::Wakes, MailLibrary::Wakes::Continuation> wakes = MailLibrary::Wakes::make();
    std::shared_ptr<MailLibrary> library = std::make_shared<MailLibrary>(MailLibrary::Parts{
        store, signedIn, [this](std::string who) { return google.accessToken(std::move(who)); }, settings,
        health, std::move(wakes.first), clock, [&now = now] { return now; }, watches.maker(),
        context.get_executor()});
    std::shared_ptr<Toasts> toasts = std::make_shared<Toasts>(clock, context.get_executor());
    Confirmations confirmations;
    std::shared_ptr<MailViewer> viewer = std::make_shared<MailViewer>(
        MailViewer::Parts{library, toasts, confirmations, settings, context.get_executor()});

    inline static int runs = 0;
    const std::string suffix = "-" + std::to_string(++runs);
    const std::string folder = "Viewer" + suffix, other = "Viewer elsewhere" + suffix;

    void TearDown() override {
        viewer.reset();
        settle(context, library->close());
        DovecotEngineFixture::TearDown();
    }

    void until(const std::function<bool()>& done) { runUntil(context, done); }
    void startAndSettle() {
        library->start();
        until([&] {
            return library->accountsRead() && library->folders().contains(accountID) &&
                   library->syncing().empty() && library->health().contains(accountID) &&
                   library->health().at(accountID).reach.kind() != AccountReach::Kind::notTried;
        });
        ASSERT_EQ(library->health().at(accountID).reach, AccountReach::reached());
    }
    std::int64_t folderID(const std::string& path) const {
        for (const auto& summary : library->sidebarFolders(accountID))
            if (summary.folder.path == path)
                return *summary.folder.id;
        throw std::out_of_range(path);
    }
    std::string messageID(const std::string& subject) const { return "<" + subject + "@x.org>"; }
    std::optional<ServerCopy> onServer(const std::string& path, const std::string& subject) const {
        return serverCopy(me, path, messageID(subject));
    }
    std::vector<std::string> subjects() const {
        std::vector<std::string> out;
        for (const auto& entry : viewer->messages())
            out.push_back(entry.message.subject);
        return out;
    }
    std::optional<MessageEntry> listed(const std::string& subject) const {
        for (const auto& entry : viewer->messages())
            if (entry.message.subject == subject)
                return entry;
        return std::nullopt;
    }
    std::optional<std::string> selected() const {
        const auto entry = viewer->selectedMessage();
        return entry ? std::optional(entry->message.subject) : std::nullopt;
    }
    std::string toast() const { return toasts->current() ? toasts->current()->message : ""; }
    // The toasts stay until the clock moves: the one on show goes, so that the next is the next gesture's.
    void dismissToast() {
        if (toasts->current())
            toasts->dismiss(toasts->current()->id);
    }
};

TEST_F(MailViewerDovecotTest, GesturesShowInTheModelAtOnceAndOnTheServerAfter) {
    const std::string oldest = "Oldest" + suffix, middle = "Middle" + suffix, newest = "Newest" + suffix;
    createFolder(folder);
    createFolder(other);
    deliver(folder, oldest, std::nullopt, "Mon, 2 Mar 2026 10:00:00 +0000");
    deliver(folder, middle, std::nullopt, "Mon, 2 Mar 2026 11:00:00 +0000");
    deliver(folder, newest, std::nullopt, "Mon, 2 Mar 2026 12:00:00 +0000");
    startAndSettle();

    // The account scope, then a folder of it: the store's newest first.
    viewer->chooseAccount(AccountScope::account(accountID));
    EXPECT_EQ(viewer->scope(), MailListScope::folder(folderID("INBOX")));
    EXPECT_EQ(settings.value(SettingsKey::mailListAccount), accountID);
    viewer->setScope(MailListScope::folder(folderID(folder)));
    until([&] { return viewer->messages().size() == 3; });
    EXPECT_EQ(subjects(), (std::vector<std::string>{newest, middle, oldest}));
    auto stored = store.observeMessages(folderID(folder), MailViewer::listLimit);
    EXPECT_EQ(run(stored.next()), viewer->messages()) << "the store's own list of the folder";

    // A message held as its header block: loading, then showing once its body is fetched and kept.
    const MessageEntry chosen = *listed(newest);
    EXPECT_EQ(run(store.rawMessage(*chosen.message.id)), std::nullopt);
    viewer->setSelectedMessageID(chosen.placement.id);
    EXPECT_EQ(viewer->reading(), ReadingState::loading(chosen));
    until([&] { return viewer->reading().kind() == ReadingState::Kind::showing; });
    EXPECT_NE(viewer->reading().content()->html.find("Hello."), std::string::npos);
    EXPECT_TRUE(run(store.rawMessage(*chosen.message.id))) << "stored whole";
    until([&] { return onServer(folder, newest)->flags.isSeen; }); // shown, so read

    // Flag and mark unread: in the model at once, on the server after.
    viewer->setFlagged(true);
    viewer->setRead(false);
    EXPECT_TRUE(viewer->selectedMessage()->placement.isFlagged);
    EXPECT_FALSE(viewer->selectedMessage()->placement.isSeen);
    until([&] {
        const auto copy = onServer(folder, newest);
        return copy->flags.isFlagged && !copy->flags.isSeen;
    });

    // A move selects the message below and leaves the list; its Undo brings it back.
    viewer->move(folderID(other));
    EXPECT_EQ(selected(), middle);
    until([&] { return !listed(newest) && toast() == "Message moved."; });
    EXPECT_TRUE(onServer(other, newest));
    EXPECT_FALSE(onServer(folder, newest));
    dismissToast();
    viewer->undoList().undo();
    until([&] { return listed(newest) && toast() == "Message put back."; });
    EXPECT_TRUE(onServer(folder, newest));
    EXPECT_FALSE(onServer(other, newest));
    EXPECT_EQ(selected(), middle) << "a take-back moves no selection";

    // All Mail takes no messages, as Gmail's does not: the archive is refused, the message comes back.
    dismissToast();
    viewer->archive();
    EXPECT_EQ(selected(), oldest);
    until([&] { return toast() == "Move did not go through; the message is back as it was."; });
    until([&] { return listed(middle).has_value(); });
    EXPECT_TRUE(onServer(folder, middle));

    // A delete asks; "Delete" with "Always delete without asking" moves it and stops the question.
    viewer->setSelectedMessageID(listed(middle)->placement.id);
    viewer->deleteMessage();
    until([&] { return confirmations.question().has_value(); });
    EXPECT_EQ(confirmations.question()->request.stopAskingLabel, "Always delete without asking");
    confirmations.answer(confirmations.question()->id, ConfirmationAnswer::yes, true);
    until([&] { return selected() == oldest && !listed(middle) && toast() == "Moved to Trash."; });
    EXPECT_FALSE(settings.value(SettingsKey::mailConfirmDelete));
    until([&] { return onServer("Trash", middle).has_value(); });
    EXPECT_FALSE(onServer(folder, middle));

    // Now without a question: the last entry gives way to the one above it.
    dismissToast();
    viewer->deleteMessage();
    EXPECT_FALSE(confirmations.question());
    EXPECT_EQ(selected(), newest);
    until([&] { return viewer->messages().size() == 1 && toast() == "Moved to Trash."; });
    until([&] { return onServer("Trash", oldest).has_value(); });

    // Next and previous stop at the ends of the list.
    viewer->chooseAdjacentMessage(1);
    EXPECT_EQ(selected(), newest);
    viewer->chooseAdjacentMessage(-1);
    EXPECT_EQ(selected(), newest);

    // Both deletes are taken back, newest first.
    viewer->undoList().undo();
    until([&] { return listed(oldest) && onServer(folder, oldest); });
    viewer->undoList().undo();
    until([&] { return listed(middle) && onServer(folder, middle); });
    EXPECT_EQ(subjects(), (std::vector<std::string>{newest, middle, oldest}));
    EXPECT_FALSE(viewer->undoList().canUndo());
}

} // namespace
} // namespace tolmo::testing
