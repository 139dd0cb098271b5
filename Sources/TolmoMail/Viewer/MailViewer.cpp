/*
 * Holds what the mail window shows and keeps its parts in step. A new list scope restarts the
 * store observation and clears the selection; each list that arrives is overlaid with the flags
 * that gestures have asked for; a new selection loads its message and, for an invitation, the
 * answer given. The coroutines hold the viewer only weakly while they wait, and compare a
 * generation number before they write, so that results for an earlier scope or selection are
 * dropped.
 */
#include "TolmoMail/Viewer/MailViewer.h"

#include "TolmoCommon/Log.h"
#include "TolmoCommon/SettingsKey.h"
#include "TolmoPlatform/BlockingWork.h"
#include "TolmoPlatform/Cancellation.h"
#include "TolmoPlatform/MainQueue.h"

namespace asio = boost::asio;

namespace tolmo {

namespace {

const Log log{"MailViewer"};

} // namespace

// Restores the stored account scope but opens no list; settleScope does that. The viewer must be
// owned by a shared_ptr before a scope or message is set, since its tasks reach it through
// weak_from_this. The settings are copied, not moved, because several initializers read them.
MailViewer::MailViewer(Parts parts)
    : main_(MainQueue::shared()->executor()), library_(std::move(parts.library)),
      toasts_(std::move(parts.toasts)), settings_(parts.settings), work_(std::move(parts.work)),
      deleteQuestion_(parts.confirmations, parts.settings),
      accountScope_(AccountScope::fromStored(parts.settings.value(SettingsKey::mailListAccount))) {}

// The tasks do not keep the viewer alive, but could go on waiting for the store or the library
// after it is gone. Invitation answers are not among them and are left to finish.
MailViewer::~MailViewer() {
    for (auto* task : {&scopeTask_, &openedTask_, &messageTask_})
        if (*task)
            (*task)->cancel();
}

void MailViewer::told(Field which) {
    // The enum's value is the index of the field's signal. Observers of the one field hear before
    // those of any change.
    fieldChanges_[std::size_t(which)].notify();
    anyChange_.notify();
}

void MailViewer::setScope(std::optional<MailListScope> scope) {
    // Choosing the open list again keeps its observation and its selection.
    if (scope_ == scope)
        return;
    scope_ = std::move(scope);
    told(Field::scope);
    scopeChanged();
}

// Changes the field alone; chooseAccount also stores the scope and opens its inbox.
void MailViewer::setAccountScope(AccountScope scope) {
    assign(accountScope_, scope, Field::accountScope);
}

void MailViewer::setSelectedMessageID(std::optional<std::int64_t> id) {
    if (selectedMessageID_ == id)
        return;
    selectedMessageID_ = id;
    told(Field::selectedMessageID);
    messageChanged();
}

void MailViewer::setAllowsRemoteContent(bool allows) {
    assign(allowsRemoteContent_, allows, Field::allowsRemoteContent);
}

void MailViewer::setInvitations(std::shared_ptr<InvitationAnswering> invitations) {
    invitations_ = std::move(invitations);
}

// Searches the list as shown, so the entry carries the flags laid over it. An entry without a
// placement id never matches.
std::optional<MessageEntry> MailViewer::listed(std::int64_t placementID) const {
    for (const auto& entry : messages_)
        if (entry.placement.id == placementID)
            return entry;
    return std::nullopt;
}

std::optional<MessageEntry> MailViewer::selectedMessage() const {
    return selectedMessageID_ ? listed(*selectedMessageID_) : std::nullopt;
}

bool MailViewer::canLoadRemoteContent() const {
    return reading_.kind() == ReadingState::Kind::showing && reading_.content()->hasRemoteContent &&
           !allowsRemoteContent_;
}

void MailViewer::scopeChanged() {
    // Makes an observation of the earlier scope stop at its next list, even when the cancellation
    // has not ended it by then.
    ++scopeGeneration_;
    for (auto* task : {&scopeTask_, &openedTask_})
        if (*task)
            (*task)->cancel();
    scopeTask_.reset();
    openedTask_.reset();
    storeList_.clear();
    askedFlags_.clear();
    // Emptied at once, so the earlier scope's messages do not stand under the new one until the
    // store answers.
    assign(messages_, {}, Field::messages);
    // Goes through the setter, which also cancels a running load and resets the reading state when
    // a message was selected.
    setSelectedMessageID(std::nullopt);
    if (!scope_)
        return;
    // Copied for the tasks, as scope_ may change or be cleared while they run.
    const MailListScope scope = *scope_;
    openedTask_ =
        Task<void>::start(main_, [library = library_, scope] { return library->noteOpened(scope); });
    scopeTask_ = Task<void>::start(
        main_, [weak = weak_from_this(), store = library_->store(), scope, generation = scopeGeneration_] {
            return observe(weak, store, scope, generation);
        });
}

asio::awaitable<void> MailViewer::observe(std::weak_ptr<MailViewer> weak, MailStore store,
                                          MailListScope scope, std::uint64_t generation) {
    // A scope without a folder id is observed by its role, which it must then have.
    auto lists = scope.folderID() ? store.observeMessages(*scope.folderID(), listLimit)
                                  : store.observeMessages(*scope.role(), listLimit);
    try {
        while (auto list = co_await lists.next()) {
            // Held for one turn of the loop only, so the viewer can be destroyed during the wait
            // for the next list.
            auto self = weak.lock();
            if (!self || self->scopeGeneration_ != generation)
                co_return;
            self->storeListArrived(std::move(*list));
        }
    } catch (const std::exception& error) {
        // The messages already shown stay; setting another scope starts a new observation.
        log.error({"message observation ended: ", logPublic(error.what())});
    }
}

void MailViewer::storeListArrived(std::vector<MessageEntry> list) {
    storeList_ = std::move(list);
    // A settled gesture's flags stop covering the store's once the store shows them, or the copy is gone.
    std::erase_if(askedFlags_, [this](const auto& asked) {
        const auto& [id, flags] = asked;
        // A running gesture keeps its flags even when the store agrees with them or the copy is
        // missing from the list.
        if (flags.running > 0)
            return false;
        // A flag nobody asked for falls back to the store's value and so always agrees. An asked
        // seen = true stays over an entry the store still has as unread, and is dropped once the
        // store has it as read.
        for (const auto& entry : storeList_)
            if (entry.placement.id == id)
                return flags.seen.value_or(entry.placement.isSeen) == entry.placement.isSeen &&
                       flags.flagged.value_or(entry.placement.isFlagged) == entry.placement.isFlagged;
        return true;
    });
    showList();
}

void MailViewer::showList() {
    // Laid over a copy: storeListArrived needs the store's own values in storeList_ to tell when
    // an asked flag has arrived.
    std::vector<MessageEntry> shown = storeList_;
    if (!askedFlags_.empty()) {
        for (auto& entry : shown) {
            if (!entry.placement.id)
                continue;
            const auto asked = askedFlags_.find(*entry.placement.id);
            if (asked == askedFlags_.end())
                continue;
            entry.placement.isSeen = asked->second.seen.value_or(entry.placement.isSeen);
            entry.placement.isFlagged = asked->second.flagged.value_or(entry.placement.isFlagged);
        }
    }
    assign(messages_, std::move(shown), Field::messages);
}

void MailViewer::messageChanged() {
    // From here on current gives null to a load begun for an earlier selection.
    ++selectionGeneration_;
    if (messageTask_)
        messageTask_->cancel();
    messageTask_.reset();
    // The permission holds for one message, so each new selection starts without it.
    setAllowsRemoteContent(false);
    // A selected id that is not in the shown list ends here as nothing selected.
    const std::optional<MessageEntry> entry = selectedMessage();
    if (!entry) {
        assign(reading_, ReadingState::nothingSelected(), Field::reading);
        return;
    }
    assign(reading_, ReadingState::loading(*entry), Field::reading);
    messageTask_ = Task<void>::start(
        main_, [weak = weak_from_this(), library = library_, work = work_, entry = *entry,
                generation = selectionGeneration_] { return load(weak, library, work, entry, generation); });
}

// The viewer, while it lives and the selection is still the caller's; null tells the caller to
// stop. The result is a strong reference, to be let go before a further wait.
std::shared_ptr<MailViewer> MailViewer::current(const std::weak_ptr<MailViewer>& weak,
                                                std::uint64_t generation) {
    auto self = weak.lock();
    return self && self->selectionGeneration_ == generation ? self : nullptr;
}

// Fetches the raw message, parses it on the work executor and shows it, then looks up the answer
// to an invitation and marks the message read. The viewer is not touched until the content or the
// failure is known.
asio::awaitable<void> MailViewer::load(std::weak_ptr<MailViewer> weak, std::shared_ptr<MailLibrary> library,
                                       asio::any_io_executor work, MessageEntry entry,
                                       std::uint64_t generation) {
    std::shared_ptr<const MessageContent> content;
    std::optional<std::string> failure;
    try {
        std::optional<MailLibrary::Bytes> raw = co_await library->rawMessage(entry);
        if (raw) {
            // The closure owns the bytes, so the parsing shares no state with the viewer.
            auto build = [bytes = std::move(*raw)] {
                return std::make_shared<const MessageContent>(MessageContent::read(bytes));
            };
            content = co_await offload(work, std::move(build));
        }
    } catch (const std::exception& error) {
        failure = std::string(loadFailure) + error.what();
    }
    auto self = current(weak, generation);
    if (!self)
        co_return;
    // Neither content nor failure means that the library had no raw message, which is shown with
    // goneSentence.
    if (failure || !content) {
        self->assign(self->reading_, ReadingState::failed(entry, failure.value_or(std::string(goneSentence))),
                     Field::reading);
        co_return;
    }
    // An observer told of a write may choose another message: each later write checks again.
    self->assign(self->reading_, ReadingState::showing(entry, content), Field::reading);
    if (!current(weak, generation))
        co_return;
    // Clears the answer of the message shown before, which would otherwise stand beside this one
    // during the lookup.
    self->assign(self->invitationResponse_, {}, Field::invitationResponse);
    if (!current(weak, generation))
        co_return;

    const auto folder = self->library_->folder(entry.placement.folderID);
    if (content->invitation && folder && self->invitations_) {
        auto invitations = self->invitations_;
        // Let go before the wait, which would otherwise keep a closed viewer alive; the local copy
        // of the pointer keeps the answering object instead.
        self.reset();
        std::optional<std::string> response;
        try {
            // A failed lookup is only logged: the response stays empty and the message is still
            // marked read.
            response = co_await invitations->response(content->invitation->uid, folder->accountID);
        } catch (const std::exception& error) {
            log.error({"invitation response lookup failed: ", logPublic(errorTypeName(error)), " ",
                       logPrivate(error.what())});
        }
        self = current(weak, generation);
        if (!self)
            co_return;
        self->assign(self->invitationResponse_, std::move(response), Field::invitationResponse);
        if (!current(weak, generation))
            co_return;
    }
    // Marked read as the list now shows the message, so a gesture made meanwhile is not undone.
    if (!entry.placement.isSeen && entry.placement.id)
        self->setFlag(imap::MessageFlag::seen, true, self->listed(*entry.placement.id).value_or(entry));
}

// Once the accounts are read, replaces an account scope that no longer stands; chooseAccount sets
// the list scope too, hence the early return. Otherwise a list that is open stays open, and only a
// missing one is filled in.
void MailViewer::settleScope() {
    if (library_->accountsRead()) {
        std::vector<std::int64_t> ids;
        for (const auto& stored : library_->storedAccounts())
            ids.push_back(stored.id);
        const AccountScope standing = accountScope_.standing(ids);
        if (standing != accountScope_) {
            chooseAccount(standing);
            return;
        }
    }
    if (!scope_)
        openScopedInbox();
}

// Without an inbox in the folders known so far nothing is set, so a later settleScope tries again.
void MailViewer::openScopedInbox() {
    if (auto inbox = accountScope_.inbox(library_->folders()))
        setScope(*inbox);
}

void MailViewer::chooseAccount(AccountScope scope) {
    setAccountScope(scope);
    settings_.set(scope.stored(), SettingsKey::mailListAccount);
    // Unlike openScopedInbox, this clears the list scope when there is no inbox, so the earlier
    // account's list does not stay open.
    setScope(scope.inbox(library_->folders()));
}

void MailViewer::answerInvitation(std::string answer) {
    if (reading_.kind() != ReadingState::Kind::showing || !reading_.content()->invitation || !invitations_)
        return;
    const auto folder = library_->folder(reading_.entry()->placement.folderID);
    if (!folder)
        return;
    ++answersRunning_;
    assign(isAnsweringInvitation_, true, Field::isAnsweringInvitation);
    // The uid, account and generation are taken now, because another message may be showing by the
    // time the answer has been sent.
    Task<void>::start(main_, [weak = weak_from_this(), invitations = invitations_, answer = std::move(answer),
                              uid = reading_.content()->invitation->uid, accountID = folder->accountID,
                              generation = selectionGeneration_] {
        return sendAnswer(weak, invitations, answer, uid, accountID, generation);
    });
}

asio::awaitable<void> MailViewer::sendAnswer(std::weak_ptr<MailViewer> weak,
                                             std::shared_ptr<InvitationAnswering> invitations,
                                             std::string answer, std::string uid, std::int64_t accountID,
                                             std::uint64_t generation) {
    std::optional<std::string> failure;
    bool cancelled = false;
    try {
        co_await invitations->answer(answer, uid, accountID);
    } catch (const CancellationError&) {
        cancelled = true;
    } catch (const std::exception& error) {
        failure = error.what();
        log.error(
            {"invitation answer failed: ", logPublic(errorTypeName(error)), " ", logPrivate(error.what())});
    }
    auto self = weak.lock();
    if (!self)
        co_return;
    // A failure is shown whatever is selected by now, but a sent answer is written only while the
    // selection it was given for stands. A cancelled one does neither.
    if (failure)
        self->toasts_->show(std::string(answerFailure));
    else if (!cancelled && self->selectionGeneration_ == generation)
        self->assign(self->invitationResponse_, std::optional(answer), Field::invitationResponse);
    // Matches the increment in answerInvitation after success, failure and cancellation alike;
    // without it the flag would stay up.
    self->answerEnded();
}

void MailViewer::answerEnded() {
    // Answers may overlap: the flag stays up until the last has ended.
    if (--answersRunning_ == 0)
        assign(isAnsweringInvitation_, false, Field::isAnsweringInvitation);
}

} // namespace tolmo
