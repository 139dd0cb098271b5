// The gestures of the mail viewer on its selected message, and the take-back of its moves.

#include "TolmoCommon/Log.h"
#include "TolmoMail/Engine/Actions/GestureNames.h"
#include "TolmoMail/Viewer/GestureFailure.h"
#include "TolmoMail/Viewer/MailViewer.h"
#include "TolmoPlatform/Cancellation.h"

#include <algorithm>
#include <type_traits>

namespace asio = boost::asio;

namespace tolmo {

namespace {

// Turns a gesture on the selected message into an engine action and brings the outcome back to the
// viewer. A flag gesture records the asked flag in askedFlags_, refreshes the list and settles the
// record once the engine's task ends. Delete, archive and move build a PendingMove and meet in
// run(), which shifts the selection before it starts the engine's move. A finished move becomes a
// toast and, when it carries a destinationUID, one RecentMove shared by the undo list and the
// toast. whenDone() is the way back for each engine task.
const Log log{"MailViewer"};

} // namespace

// Waits on the main queue for the engine's task, then, while the viewer exists, calls `done` with it and
// the outcome: whether the task succeeded for Task<void>, its value or none otherwise. A failure is then
// reported under `action`; a cancellation is an outcome without success that reports nothing.
template <class T, class Done> void MailViewer::whenDone(Task<T> task, std::string action, Done done) {
    auto wait = [weak = weak_from_this(), task, action = std::move(action),
                 done = std::move(done)]() -> asio::awaitable<void> {
        using Outcome = std::conditional_t<std::is_void_v<T>, bool, std::optional<T>>;
        // Starts as false or empty, which is what `done` receives after a failure or a
        // cancellation.
        Outcome outcome{};
        std::exception_ptr failure;
        bool cancelled = false;
        try {
            if constexpr (std::is_void_v<T>) {
                co_await task.value();
                outcome = true;
            } else {
                outcome.emplace(co_await task.value());
            }
        } catch (const CancellationError&) {
            cancelled = true;
        } catch (...) {
            failure = std::current_exception();
        }
        // Locked only after the wait, so a running task does not keep the viewer alive.
        auto self = weak.lock();
        if (!self)
            co_return;
        // Before the failure report: a failed flag gesture has its asked flag dropped and the list
        // refreshed by the time the toast appears.
        done(*self, std::move(outcome));
        if (failure && !cancelled) {
            try {
                std::rethrow_exception(failure);
            } catch (const std::exception& error) {
                self->reportFailure(error, action);
            }
        }
    };
    Task<void>::start(main_, std::move(wait));
}

std::optional<AccountRecord> MailViewer::accountOf(const MessageEntry& entry) const {
    const auto folder = library_->folder(entry.placement.folderID);
    return folder ? library_->account(folder->accountID) : std::nullopt;
}

void MailViewer::setRead(bool on) {
    if (auto entry = selectedMessage())
        setFlag(imap::MessageFlag::seen, on, *entry);
}

void MailViewer::setFlagged(bool on) {
    if (auto entry = selectedMessage())
        setFlag(imap::MessageFlag::flagged, on, *entry);
}

void MailViewer::setFlag(imap::MessageFlag flag, bool on, const MessageEntry& entry) {
    const auto account = accountOf(entry);
    // Without a placement id there is no key for askedFlags_, so the gesture ends here.
    if (!account || !entry.placement.id)
        return;
    // The engine derives the copy's flags from the entry it is given, so each gesture takes the flags of
    // the ones before it, and the list shows them before the store has.
    const std::int64_t id = *entry.placement.id;
    AskedFlags& asked = askedFlags_[id];
    (flag == imap::MessageFlag::seen ? asked.seen : asked.flagged) = on;
    // Counts gestures under way on this copy: marking it read and then flagging it makes 2, and
    // the record must outlast the first to end.
    ++asked.running;
    // `entry` is the caller's copy from selectedMessage(), not a reference into messages_, so it
    // stays valid and keeps the flags from before this gesture for the call below.
    showList();
    whenDone(library_->actions().setFlag(flag, on, entry, *account), GestureNames::ofFlag(flag, on),
             [id, flag](MailViewer& self, bool succeeded) { self.flagGestureEnded(id, flag, !succeeded); });
}

void MailViewer::flagGestureEnded(std::int64_t placementID, imap::MessageFlag flag, bool failed) {
    const auto asked = askedFlags_.find(placementID);
    if (asked == askedFlags_.end())
        return;
    --asked->second.running;
    // A failed gesture's change is put back in the store: the store's flags show again.
    if (failed)
        (flag == imap::MessageFlag::seen ? asked->second.seen : asked->second.flagged).reset();
    // After a success the asked value is still set, so the record stays even with nothing running;
    // dropping it here could show the old flag until the store's list catches up.
    if (asked->second.running <= 0 && !asked->second.seen && !asked->second.flagged)
        askedFlags_.erase(asked);
    showList();
}

std::optional<FolderRecord> MailViewer::destination(MailActions::Destination destination) const {
    const auto entry = selectedMessage();
    if (!entry)
        return std::nullopt;
    // The account comes from the message's own folder, not from the account scope, which may cover
    // several accounts.
    const auto folder = library_->folder(entry->placement.folderID);
    if (!folder)
        return std::nullopt;
    std::vector<FolderRecord> folders;
    for (const auto& summary : library_->sidebarFolders(folder->accountID))
        folders.push_back(summary.folder);
    return MailActions::destination(destination, folders);
}

std::optional<MailViewer::PendingMove>
MailViewer::pendingMove(std::optional<FolderRecord> destination) const {
    const auto entry = selectedMessage();
    if (!entry || !destination)
        return std::nullopt;
    const auto account = accountOf(*entry);
    // A message already in the destination gives no move, so deleting one that lies in Trash does
    // nothing.
    if (!account || destination->id == entry->placement.folderID)
        return std::nullopt;
    return PendingMove{*entry, *account, std::move(*destination)};
}

void MailViewer::deleteMessage() {
    auto pending = pendingMove(destination(MailActions::Destination::deletion));
    if (!pending)
        return;
    // Without the question the selection moves at once, as for an archive.
    if (!deleteQuestion_.asks()) {
        run(std::move(*pending), MoveWords::Kind::deletion);
        return;
    }
    // The pending move is fixed before the question is put, so the answer applies to the message
    // asked about even if the selection changes meanwhile.
    auto ask = [weak = weak_from_this(), question = deleteQuestion_,
                pending = std::move(*pending)]() -> asio::awaitable<void> {
        const bool approved = co_await question.approves();
        if (!approved)
            co_return;
        if (auto self = weak.lock())
            self->run(pending, MoveWords::Kind::deletion);
    };
    Task<void>::start(main_, std::move(ask));
}

void MailViewer::archive() {
    if (auto pending = pendingMove(destination(MailActions::Destination::archive)))
        run(std::move(*pending), MoveWords::Kind::archive);
}

void MailViewer::move(std::int64_t folderID) {
    if (auto pending = pendingMove(library_->folder(folderID)))
        run(std::move(*pending), MoveWords::Kind::move);
}

void MailViewer::run(PendingMove pending, MoveWords::Kind kind) {
    // The neighbour is looked up while the message is still in the list; once it has left, there
    // would be no position to step from.
    setSelectedMessageID(neighbour(pending.message));
    Task<MailActions::Move> task =
        library_->actions().move(pending.message, pending.destination, pending.account);
    whenDone(task, GestureNames::move,
             [account = pending.account, kind](MailViewer& self, std::optional<MailActions::Move> move) {
                 if (move)
                     self.report(std::move(*move), account, kind);
             });
}

std::optional<std::int64_t> MailViewer::neighbour(const MessageEntry& message) const {
    const auto found =
        std::find_if(messages_.begin(), messages_.end(), [&message](const MessageEntry& entry) {
            return entry.placement.id == message.placement.id;
        });
    // A message that has left the list, or is alone in it, leaves nothing selected. In a list 9,
    // 7, 4, moving 7 selects 4, and moving 4, the last, selects 7.
    if (found == messages_.end() || messages_.size() == 1)
        return std::nullopt;
    // Newest first: the one below is the next older message.
    return std::next(found) != messages_.end() ? std::next(found)->placement.id
                                               : std::prev(found)->placement.id;
}

void MailViewer::chooseAdjacentMessage(int offset) {
    // The clamp below needs a last index of at least 0, and front() needs an element.
    if (messages_.empty())
        return;
    const auto selected = std::find_if(messages_.begin(), messages_.end(), [this](const MessageEntry& entry) {
        // Two empty optionals compare equal, so without the first test an entry lacking an id
        // would count as selected.
        return selectedMessageID_ && entry.placement.id == selectedMessageID_;
    });
    if (selected == messages_.end()) {
        setSelectedMessageID(messages_.front().placement.id);
        return;
    }
    // With five messages and index 3, an offset of 2 gives 5, clamped to 4; an offset of -4 gives
    // -1, clamped to 0. The size is made signed so that both ends compare correctly.
    const auto index = std::clamp<std::ptrdiff_t>(selected - messages_.begin() + offset, 0,
                                                  std::ptrdiff_t(messages_.size()) - 1);
    setSelectedMessageID(messages_[std::size_t(index)].placement.id);
}

void MailViewer::report(MailActions::Move move, AccountRecord account, MoveWords::Kind kind) {
    const std::string text = MoveWords::toast(kind);
    // Without the message's UID in the destination, the move is announced but gets no Undo and no
    // place in the undo list.
    if (!move.destinationUID) {
        toasts_->show(text);
        return;
    }
    auto recent = std::make_shared<RecentMove>(std::move(move), std::move(account));
    std::weak_ptr<MailViewer> weak = weak_from_this();
    // The viewer owns this list, so a strong pointer in the action would keep the viewer alive
    // through itself.
    undoList_.add(recent, GestureNames::move, [weak, recent] {
        if (auto self = weak.lock())
            self->takeBack(recent);
    });
    toasts_->show(text, ToastAction{"Undo", [weak, recent] {
                                        if (auto self = weak.lock()) {
                                            // Removed from the list first, so the window's Undo
                                            // does not reach a move the toast has already taken
                                            // back.
                                            self->undoList_.removeAll(recent);
                                            self->takeBack(recent);
                                        }
                                    }});
}

void MailViewer::takeBack(const std::shared_ptr<RecentMove>& recent) {
    if (recent->isSpent) {
        toasts_->show(std::string(alreadyUndone));
        return;
    }
    // Marked before the engine starts, so a second Undo during the wait gets the alreadyUndone
    // toast instead of starting another undo.
    recent->isSpent = true;
    whenDone(library_->actions().undo(recent->move, recent->account), GestureNames::undoMove,
             [](MailViewer& self, bool succeeded) {
                 if (succeeded)
                     self.toasts_->show(std::string(putBack));
             });
}

void MailViewer::reportFailure(const std::exception& error, const std::string& action) {
    // The action and the error's type are logged as public, while the error's text is marked
    // private, since it may carry mail details.
    log.error(
        {logPublic(action), " failed: ", logPublic(errorTypeName(error)), " ", logPrivate(error.what())});
    toasts_->show(GestureFailure::sentence(error, action));
}

} // namespace tolmo
