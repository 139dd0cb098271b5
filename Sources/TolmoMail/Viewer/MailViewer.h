#pragma once

// The model of the mail window, which its views only observe and call:
// - the list on show (`scope`: a folder, or a role across the accounts) inside the account scope;
// - that list's messages as the store delivers them, newest first, at most `listLimit`;
// - the selected message and what the reading pane shows for it (`reading`);
// - the permission to load the remote content of the message on show, and the user's answer to an
//   invitation it carries;
// - the gestures on the selected message (read, flag, delete, archive, move, next and previous) and the
//   viewer's own undo list of its moves.
//
// Lives on the main queue: every member is called there and every observer is told there. Each observed
// field changes only when its new value differs from the old; an equal assignment stores nothing, tells
// nobody and starts nothing. Loads run on the engine's executors (the message's bytes in the library and
// the store, its content on `Parts::work`), and each carries the generation of the selection it was
// started for: a result that comes after the selection moved on writes nothing, a failure included. Tasks
// hold the viewer weakly. Made with std::make_shared; the main queue must be bound.

#include "TolmoCommon/ChangeSignal.h"
#include "TolmoCommon/Confirmations.h"
#include "TolmoCommon/InvitationAnswering.h"
#include "TolmoCommon/SettingsStore.h"
#include "TolmoCommon/Toasts.h"
#include "TolmoMail/Engine/MailLibrary.h"
#include "TolmoMail/Scopes/AccountScope.h"
#include "TolmoMail/Scopes/MailListScope.h"
#include "TolmoMail/Viewer/DeleteQuestion.h"
#include "TolmoMail/Viewer/MoveUndoList.h"
#include "TolmoMail/Viewer/MoveWords.h"
#include "TolmoMail/Viewer/ReadingState.h"
#include "TolmoPlatform/Task.h"

#include <array>
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolmo {

class MailViewer final : public std::enable_shared_from_this<MailViewer> {
public:
    // The observed fields, each with a signal of its own (changes(Field)); changes() tells of any.
    enum class Field {
        scope,
        accountScope,
        selectedMessageID,
        messages,
        reading,
        allowsRemoteContent,
        invitationResponse,
        isAnsweringInvitation
    };

    struct Parts {
        std::shared_ptr<MailLibrary> library;
        std::shared_ptr<Toasts> toasts;
        Confirmations& confirmations; // outlives the viewer
        SettingsStore settings;
        boost::asio::any_io_executor work; // the engine's: builds each message's content off the main thread
    };

    static constexpr int listLimit = 2000;
    static constexpr std::string_view goneSentence = "This message is no longer on the server.";
    static constexpr std::string_view loadFailure = "Could not load this message: ";
    static constexpr std::string_view answerFailure = "Your answer to the invitation was not sent.";
    static constexpr std::string_view alreadyUndone = "This move was already undone.";
    static constexpr std::string_view putBack = "Message put back.";

    // Starts nothing: the scope stays unset until settleScope(), openScopedInbox(), chooseAccount() or a
    // view sets it. The account scope is read from "mail.list.account".
    explicit MailViewer(Parts parts);
    ~MailViewer(); // cancels the list observation and the message load
    MailViewer(const MailViewer&) = delete;
    MailViewer& operator=(const MailViewer&) = delete;

    ChangeSignal& changes() { return anyChange_; }
    ChangeSignal& changes(Field field) { return fieldChanges_[std::size_t(field)]; }

    // The list on show; none when nothing is chosen. Setting another one empties the list, clears the
    // selection and observes the new list; setting the same one changes nothing.
    const std::optional<MailListScope>& scope() const { return scope_; }
    void setScope(std::optional<MailListScope> scope);

    // Which accounts the sidebar and the scoped inbox cover. Setting it changes only the value;
    // chooseAccount() also stores it and opens its inbox.
    const AccountScope& accountScope() const { return accountScope_; }
    void setAccountScope(AccountScope scope);

    // The placement id of the selected message. Setting another one resets the remote-content
    // permission and loads the message (nothing selected when the id is not in the list).
    std::optional<std::int64_t> selectedMessageID() const { return selectedMessageID_; }
    void setSelectedMessageID(std::optional<std::int64_t> id);

    // The list's entries, newest first, with the flags of gestures under way already in them. A new list
    // never moves the selection: a selected message that leaves the list stays on show.
    const std::vector<MessageEntry>& messages() const { return messages_; }
    const ReadingState& reading() const { return reading_; }
    // The entry of `messages` that is selected; none when nothing is or it has left the list.
    std::optional<MessageEntry> selectedMessage() const;

    // The user allowed remote content for the message on show; reset at every change of the selection.
    bool allowsRemoteContent() const { return allowsRemoteContent_; }
    void setAllowsRemoteContent(bool allows);
    void loadRemoteContent() { setAllowsRemoteContent(true); }
    // The message on show has remote content that is not yet allowed.
    bool canLoadRemoteContent() const;

    // The user's attendee status for the invitation in the message on show, when its event is stored.
    const std::optional<std::string>& invitationResponse() const { return invitationResponse_; }
    // An answer is being sent.
    bool isAnsweringInvitation() const { return isAnsweringInvitation_; }
    // Set once by the composition root; without it invitations show no response and take no answer.
    void setInvitations(std::shared_ptr<InvitationAnswering> invitations);

    // Stores the scope in "mail.list.account" (removed for every account) and shows its inbox, or
    // nothing when it has no selectable inbox.
    void chooseAccount(AccountScope scope);
    // Shows the account scope's inbox when there is one; otherwise changes nothing.
    void openScopedInbox();
    // For the shell, whenever the accounts or the folders change: falls back to every account once the
    // chosen one is gone, and shows the scoped inbox while no list is on show.
    void settleScope();
    // Sends the attendee status for the invitation on show; the response follows on success, a toast
    // tells of a failure.
    void answerInvitation(std::string answer);

    // Gestures on the selected message: each does nothing when none is selected (the mail commands say
    // why first). The store changes at once, the server after; a failure comes back as a toast, with the
    // store already put back.
    void setRead(bool on);
    void setFlagged(bool on);
    // Where a delete (`deletion`) or an archive of the selected message goes: the account's Trash, or its
    // Archive, else its All Mail.
    std::optional<FolderRecord> destination(MailActions::Destination destination) const;
    // The move to Trash, after the delete question unless the user turned it off.
    void deleteMessage();
    void archive();
    void move(std::int64_t folderID);
    // The entry `offset` places down the list (clamped to its ends); the first one without a selection.
    void chooseAdjacentMessage(int offset);

    // The viewer's moves that can be taken back; "move.undo" and the window's Undo reach the last one.
    MoveUndoList& undoList() { return undoList_; }

private:
    struct PendingMove {
        MessageEntry message;
        AccountRecord account;
        FolderRecord destination;
    };
    // Flags asked for by gestures on one copy, shown over the store's list until the store shows them.
    struct AskedFlags {
        std::optional<bool> seen;
        std::optional<bool> flagged;
        int running = 0;
    };

    template <class T> void assign(T& field, T value, Field which) {
        if (field == value)
            return;
        field = std::move(value);
        told(which);
    }
    void told(Field which);
    void scopeChanged();
    void messageChanged();
    void storeListArrived(std::vector<MessageEntry> list);
    void showList();
    void answerEnded();
    std::optional<MessageEntry> listed(std::int64_t placementID) const;

    std::optional<AccountRecord> accountOf(const MessageEntry& entry) const;
    void setFlag(imap::MessageFlag flag, bool on, const MessageEntry& entry);
    void flagGestureEnded(std::int64_t placementID, imap::MessageFlag flag, bool failed);
    std::optional<PendingMove> pendingMove(std::optional<FolderRecord> destination) const;
    void run(PendingMove pending, MoveWords::Kind kind);
    std::optional<std::int64_t> neighbour(const MessageEntry& message) const;
    void report(MailActions::Move move, AccountRecord account, MoveWords::Kind kind);
    void takeBack(const std::shared_ptr<RecentMove>& recent);
    void reportFailure(const std::exception& error, const std::string& action);

    static std::shared_ptr<MailViewer> current(const std::weak_ptr<MailViewer>& weak,
                                               std::uint64_t generation);
    static boost::asio::awaitable<void> observe(std::weak_ptr<MailViewer> weak, MailStore store,
                                                MailListScope scope, std::uint64_t generation);
    static boost::asio::awaitable<void> load(std::weak_ptr<MailViewer> weak,
                                             std::shared_ptr<MailLibrary> library,
                                             boost::asio::any_io_executor work, MessageEntry entry,
                                             std::uint64_t generation);
    static boost::asio::awaitable<void> sendAnswer(std::weak_ptr<MailViewer> weak,
                                                   std::shared_ptr<InvitationAnswering> invitations,
                                                   std::string answer, std::string uid,
                                                   std::int64_t accountID, std::uint64_t generation);
    template <class T, class Done> void whenDone(Task<T> task, std::string action, Done done);

    boost::asio::any_io_executor main_;
    std::shared_ptr<MailLibrary> library_;
    std::shared_ptr<Toasts> toasts_;
    SettingsStore settings_;
    boost::asio::any_io_executor work_;
    DeleteQuestion deleteQuestion_;
    std::shared_ptr<InvitationAnswering> invitations_;

    std::optional<MailListScope> scope_;
    AccountScope accountScope_;
    std::optional<std::int64_t> selectedMessageID_;
    std::vector<MessageEntry> messages_;
    ReadingState reading_ = ReadingState::nothingSelected();
    bool allowsRemoteContent_ = false;
    std::optional<std::string> invitationResponse_;
    bool isAnsweringInvitation_ = false;

    std::vector<MessageEntry> storeList_; // as the store last delivered it
    std::map<std::int64_t, AskedFlags> askedFlags_;
    int answersRunning_ = 0;
    std::uint64_t scopeGeneration_ = 0;
    std::uint64_t selectionGeneration_ = 0;
    std::optional<Task<void>> scopeTask_;
    std::optional<Task<void>> openedTask_;
    std::optional<Task<void>> messageTask_;
    MoveUndoList undoList_;

    ChangeSignal anyChange_;
    std::array<ChangeSignal, 8> fieldChanges_;
};

} // namespace tolmo
