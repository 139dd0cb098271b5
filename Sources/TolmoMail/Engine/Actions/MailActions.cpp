/*
 * Runs each gesture as two queued steps: an answer that changes the local store, and a write that
 * asks the server. The shared gesture() scheme enqueues both before it returns, then a separate
 * task waits for the write and, if it fails after the answer took effect, queues a put-back behind
 * the other answers. setFlag, move and undo supply the steps. A move between accounts also leaves
 * a journal entry, which finishTransfers later settles from what the folders hold after new syncs.
 * Claims and shared atomics carry what one step did to the steps that follow it.
 */
#include "TolmoMail/Engine/Actions/MailActions.h"

#include "TolmoCommon/Log.h"
#include "TolmoMail/Engine/Actions/ActionDestination.h"
#include "TolmoMail/Engine/Actions/GestureNames.h"
#include "TolmoPlatform/Cancellation.h"

#include <atomic>
#include <map>
#include <mutex>
#include <tuple>

namespace tolmo {

namespace asio = boost::asio;

namespace {

const Log log{"MailActions"};

// Needs a non-null pointer, since rethrowing a null one is undefined; the caller passes one filled
// in a catch block.
bool isNotAnswered(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const SerialQueue::NotAnsweredError&) {
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

// Members are initialised in the header's order, so the queues, claims and journal come after the
// store and writers. The server lookup is copied twice, for this class's own FolderWriter and for
// the one inside the transfer writer, while the raw reader is moved into its single user.
MailActions::MailActions(const asio::any_io_executor& executor, MailStore store, ServerLookup server,
                         RawReader raw, Clock& clock)
    : executor_(executor), actor_(executor), store_(store), writer_(store, server),
      transfers_(store, FolderWriter(store, server), std::move(raw)), answers_(writeBound, clock, executor),
      writes_(writeBound, clock, executor), claims_(std::make_shared<FlagClaims>()),
      journal_(std::make_shared<TransferJournal>(TransferJournal::besideStore(store))) {}

// Which gesture last set each flag of each copy: a put-back undoes its own gesture's change only while no
// later gesture has set that flag. Entries go when their gesture has ended.
class MailActions::FlagClaims {
public:
    using Key = std::tuple<std::int64_t, std::int64_t, imap::MessageFlag>; // folder, UID, flag

    // One counter serves all keys and starts at 1, so a number is not handed out twice and 0 can
    // stand for "nothing claimed yet".
    std::int64_t claim(const Key& key) {
        std::lock_guard lock(mutex_);
        latest_[key] = ++next_;
        return next_;
    }
    // False both when a newer claim replaced this one and when the entry is gone, so an older
    // gesture stays shut out even after the newer one has ended.
    bool holds(const Key& key, std::int64_t claim) const {
        std::lock_guard lock(mutex_);
        auto found = latest_.find(key);
        return found != latest_.end() && found->second == claim;
    }
    // Erases only the caller's own claim. With claims 1 and 2 on the same key, end(key, 1) changes
    // nothing and end(key, 2) removes the entry, which keeps the map from growing with finished
    // gestures.
    void end(const Key& key, std::int64_t claim) {
        std::lock_guard lock(mutex_);
        if (auto found = latest_.find(key); found != latest_.end() && found->second == claim)
            latest_.erase(found);
    }

private:
    mutable std::mutex mutex_;
    std::int64_t next_ = 0;
    std::map<Key, std::int64_t> latest_;
};

// Both steps are enqueued here, before any waiting, so gestures called one after the other hold
// the same order in both queues. The returned task ends with the write's result, or with its error
// once the put-back has been tried.
template <class T>
Task<T> MailActions::gesture(std::string name, Step answer, std::function<asio::awaitable<T>()> write,
                             Step putBack, Ending ending) {
    // Whether the answer's change reached the store, known once the answer has ended. An answer cut by the
    // bound after its transaction committed counts too: its change is put back like any other, or a leaving
    // mark would hide the message with nothing left to clear it.
    auto applied = std::make_shared<std::atomic<bool>>(false);
    Task<void> answered = answers_.enqueue([answer = std::move(answer), applied]() -> asio::awaitable<void> {
        co_await answer();
        // Reached only when the answer did not throw; a failed answer leaves this false and so
        // gets no put-back.
        applied->store(true);
    });
    Task<T> written = writes_.enqueue([answered, write = std::move(write)]() -> asio::awaitable<T> {
        // The write keeps its place in its queue while it waits for its own answer. If the answer
        // failed, value() throws here and the server is not asked.
        co_await answered.value();
        co_return co_await write();
    });
    auto settle = [self = shared_from_this(), name = std::move(name), answered, written, applied,
                   putBack = std::move(putBack), ending = std::move(ending)]() -> asio::awaitable<T> {
        // Runs the ending's settled step on each way out of the coroutine: success, a rethrown
        // failure or a replaced error. As a local of the whole body it is destroyed after the
        // put-back, which still needs the flag claim that settled gives up.
        struct Ended {
            std::function<void()> settled;
            ~Ended() {
                if (settled)
                    settled();
            }
        } ended{ending.settled};
        std::exception_ptr failure;
        try {
            if constexpr (std::is_void_v<T>) {
                co_await written.value();
                co_return;
            } else {
                T value = co_await written.value();
                co_return value;
            }
        } catch (...) {
            // Kept in a variable because co_await is not allowed inside a catch block, and the
            // put-back below has to be awaited.
            failure = translateCancellation(std::current_exception());
        }
        try {
            // The write can fail before the answer has ended, for example when its bound runs out.
            // Reading applied without this wait could miss a change that lands a moment later.
            co_await answered.value();
        } catch (...) {
            // Its outcome is in `applied`.
        }
        if (applied->load()) {
            // In line with the answers, so that a later gesture's answer cannot slip between what the
            // put-back reads and what it writes.
            try {
                Task<void> putting = self->answers_.enqueue(putBack);
                // Awaited before the error is thrown, so whoever sees the failure finds the store
                // already restored. If the put-back itself fails, that is only logged and the
                // gesture's first error is still the one reported.
                co_await putting.value();
            } catch (const std::exception& error) {
                log.error({logPublic(name),
                           ": the store could not be put back: ", logPublic(errorTypeName(error))});
            }
        }
        // Only a missing answer is reworded: first by the gesture's own unanswered step, if it has
        // one and it returns an error, otherwise as notAnswered with the gesture's name. Other
        // failures pass through unchanged.
        if (isNotAnswered(failure)) {
            if (auto instead = ending.unanswered ? ending.unanswered() : std::nullopt)
                throw *instead;
            throw ActionError::notAnswered(name);
        }
        std::rethrow_exception(failure);
    };
    return Task<T>::start(executor_, std::move(settle));
}

// The answer claims the flag, remembers its old value and sets the new one; the write then sends
// the change to the server. The claim and the old value travel to the put-back through a shared
// Claimed object.
Task<void> MailActions::setFlag(imap::MessageFlag flag, bool value, MessageEntry entry,
                                AccountRecord account) {
    const std::string& name = GestureNames::ofFlag(flag, value);
    const std::int64_t uid = entry.placement.uid;
    const std::int64_t folderID = entry.placement.folderID;
    const FlagClaims::Key key{folderID, uid, flag};
    // Returns a reference, so the same helper serves to read the flag and to assign it. Anything
    // but seen selects isFlagged.
    auto flagOf = [flag](MessageFlags& flags) -> bool& {
        return flag == imap::MessageFlag::seen ? flags.isSeen : flags.isFlagged;
    };
    // The copy's flags as the store holds them now: other gestures and syncs may have changed them since
    // the caller read the entry.
    auto current = [store = store_, entry]() -> asio::awaitable<std::optional<MessageFlags>> {
        // An entry without a store id cannot be looked up again, so its own flags stand in. An
        // empty result means that the copy has left the store.
        if (!entry.placement.id)
            co_return entry.placement.flags();
        auto held = co_await store.entry(*entry.placement.id);
        if (!held)
            co_return std::nullopt;
        co_return held->placement.flags();
    };
    // Hands over the copy's whole set of flags, not one flag, so callers read the current set just
    // before and alter only their own flag in it.
    auto setFlags = [store = store_, uid, folderID](MessageFlags flags) -> asio::awaitable<void> {
        MailStore::FlagChanges changes{{uid, flags}};
        co_await store.changeFlags(std::move(changes), folderID);
    };
    // What the answer claimed and the value it found, for the put-back.
    struct Claimed {
        std::atomic<std::int64_t> claim = 0;
        std::atomic<bool> before = false;
    };
    auto claimed = std::make_shared<Claimed>();

    // Only this gesture's flag changes; the others stay as they are now.
    Step answer = [claims = claims_, key, claimed, current, setFlags, flagOf,
                   value]() -> asio::awaitable<void> {
        // Claimed before the first co_await, so a put-back of an older gesture that runs later
        // finds itself replaced.
        claimed->claim = claims->claim(key);
        auto flags = co_await current();
        if (!flags)
            co_return;
        claimed->before = flagOf(*flags);
        flagOf(*flags) = value;
        co_await setFlags(*flags);
    };
    std::function<asio::awaitable<void>()> write = [self = shared_from_this(), flag, value, uid, folderID,
                                                    account = std::move(account),
                                                    name]() -> asio::awaitable<void> {
        // Looked up when the write runs, not when the gesture was called, because the folder may
        // have left the store while the write waited in its queue.
        auto folder = co_await self->store_.folder(folderID);
        if (!folder)
            throw ActionError::noDestination();
        co_await self->writer_.setFlag(flag, value, uid, *folder, account, name);
    };
    // Nothing to undo once a later gesture has set the flag, or a sync has given it another value.
    Step putBack = [claims = claims_, key, claimed, current, setFlags, flagOf,
                    value]() -> asio::awaitable<void> {
        // Say gesture A flags a message with claim 1, then gesture B unflags it with claim 2. If
        // A's write now fails, holds(key, 1) is false and B's value stays.
        if (!claims->holds(key, claimed->claim))
            co_return;
        auto flags = co_await current();
        if (!flags || flagOf(*flags) != value)
            co_return;
        flagOf(*flags) = claimed->before;
        co_await setFlags(*flags);
    };
    Ending ending;
    // If the answer never ran, the claim is still 0, which matches no entry, so ending it does
    // nothing.
    ending.settled = [claims = claims_, key, claimed] { claims->end(key, claimed->claim); };
    return gesture<void>(name, std::move(answer), std::move(write), std::move(putBack), std::move(ending));
}

// The answer marks the message as leaving, the write moves it on the server or copies it to
// another account, and the put-back clears the mark.
Task<MailActions::Move> MailActions::move(MessageEntry entry, FolderRecord destination,
                                          AccountRecord account) {
    const std::int64_t uid = entry.placement.uid;
    const std::int64_t folderID = entry.placement.folderID;
    Step answer = [store = store_, uid, folderID]() -> asio::awaitable<void> {
        auto marked = co_await store.markLeaving(uid, folderID);
        // Throwing keeps applied false, so the put-back does not run and a mark this gesture did
        // not set is not cleared by it.
        if (!marked)
            throw ActionError::gone();
    };
    // Set once a copy for another account is on its way: a move cut short after that cannot say the
    // message is back as it was.
    auto copying = std::make_shared<std::atomic<bool>>(false);
    std::function<asio::awaitable<Move>()> write = [self = shared_from_this(), entry = std::move(entry),
                                                    destination = std::move(destination),
                                                    account = std::move(account), copying]() {
        return self->writeMove(entry, destination, account, copying);
    };
    Step putBack = [store = store_, uid, folderID]() { return store.clearLeaving(uid, folderID); };
    Ending ending;
    // When the bound runs out before the copy was begun, this gives nothing and the user is told
    // notAnswered; afterwards it gives maybeInBothPlaces.
    ending.unanswered = [copying]() -> std::optional<ActionError> {
        if (copying->load())
            return ActionError::maybeInBothPlaces();
        return std::nullopt;
    };
    return gesture<Move>(GestureNames::move, std::move(answer), std::move(write), std::move(putBack),
                         std::move(ending));
}

// Runs the move backwards: the message is marked in the folder it was moved to, then moved from
// there to its source. It needs the UID the message got there, which a move between accounts does
// not have.
Task<void> MailActions::undo(Move move, AccountRecord account) {
    if (!move.destinationUID || !move.destination.id)
        return Task<void>::start(executor_, []() -> asio::awaitable<void> {
            // The error arrives through the task, as with other failures. The co_return after it
            // makes the lambda a coroutine; without one the throw would leave the lambda as an
            // ordinary call.
            throw ActionError::cannotUndo();
            co_return;
        });
    // Both ids are read out before the write's capture moves from the Move below.
    const std::int64_t uid = *move.destinationUID;
    const std::int64_t folderID = *move.destination.id;
    // The undo goes on without a stored copy to mark: the destination may not have been synced yet.
    Step answer = [store = store_, uid, folderID]() -> asio::awaitable<void> {
        co_await store.markLeaving(uid, folderID);
    };
    std::function<asio::awaitable<void>()> write = [self = shared_from_this(), move = std::move(move), uid,
                                                    account = std::move(account)]() {
        return self->writeUndo(move, uid, account);
    };
    Step putBack = [store = store_, uid, folderID]() { return store.clearLeaving(uid, folderID); };
    return gesture<void>(GestureNames::undoMove, std::move(answer), std::move(write), std::move(putBack), {});
}

// Runs on the actor and chooses by account: within one account the server moves the message and
// may name its new UID, while between accounts writeTransfer copies it and the result carries no
// UID.
asio::awaitable<MailActions::Move> MailActions::writeMove(MessageEntry entry, FolderRecord destination,
                                                          AccountRecord account,
                                                          std::shared_ptr<std::atomic<bool>> copying) {
    return actor_.run([this, entry = std::move(entry), destination = std::move(destination),
                       account = std::move(account), copying]() -> asio::awaitable<Move> {
        auto source = co_await store_.folder(entry.placement.folderID);
        if (!source)
            throw ActionError::noDestination();
        if (destination.accountID != source->accountID) {
            co_await writeTransfer(entry, *source, destination, account, copying);
            Move moved{entry, *source, destination, std::nullopt};
            co_return moved;
        }
        auto newUID = co_await writer_.move(entry.placement.uid, entry.placement.isSeen, *source, destination,
                                            account, GestureNames::move);
        Move moved{entry, *source, destination, newUID};
        co_return moved;
    });
}

// Wraps the transfer in its journal entry: written just before the copy is sent, and removed once
// the outcome is certain. The transfer's error is held back until that is done, then thrown on.
asio::awaitable<void> MailActions::writeTransfer(const MessageEntry& entry, const FolderRecord& source,
                                                 const FolderRecord& destination,
                                                 const AccountRecord& account,
                                                 std::shared_ptr<std::atomic<bool>> copying) {
    const TransferJournal::Entry journaled{entry.placement.folderID,
                                           entry.placement.uid,
                                           destination.id.value_or(0),
                                           entry.message.messageIDHeader.value_or(""),
                                           source.syncedAt,
                                           destination.syncedAt};
    TransferWriter::Copying sending = [this, copying, journaled] {
        // The entry goes first. If it cannot be written, copying stays false, so a later timeout
        // is not reported as a message that may be in both places.
        journal_->begin(journaled);
        copying->store(true);
    };
    std::exception_ptr failure;
    try {
        co_await transfers_.transfer(entry, source, destination, account, GestureNames::move,
                                     std::move(sending));
    } catch (...) {
        failure = std::current_exception();
    }
    // A transfer cut short, or one that left the message in both accounts, stays for finishTransfers.
    bool settled = !isCancellation(failure);
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const ActionError& error) {
        settled = error.which() != ActionError::Case::inBothPlaces;
    } catch (...) {
    }
    // While copying is false this transfer has journaled nothing, so there is no entry of its own
    // to remove.
    if (settled && copying->load())
        journal_->end(journaled.sourceFolderID, journaled.uid);
    if (failure)
        std::rethrow_exception(failure);
}

// The whole pass is one item of the writes queue, so it takes its turn among the gestures' writes.
// It walks a copy of the entries, so finishTransfer may remove them from the journal meanwhile.
Task<void> MailActions::finishTransfers() {
    return writes_.enqueue([self = shared_from_this()]() -> asio::awaitable<void> {
        for (const auto& each : self->journal_->entries())
            co_await self->actor_.run([&self, &each]() { return self->finishTransfer(each); });
    });
}

// Works through one entry: wait for newer syncs, mark the original, look for the copy, then move
// the original to its Trash or leave it. Returning without journal_->end keeps the entry for the
// next pass.
asio::awaitable<void> MailActions::finishTransfer(const TransferJournal::Entry& entry) {
    auto source = co_await store_.folder(entry.sourceFolderID);
    auto destination = co_await store_.folder(entry.destinationFolderID);
    if (!source || !destination) {
        log.notice("a transfer cut short is forgotten: its folders are gone");
        journal_->end(entry.sourceFolderID, entry.uid);
        co_return;
    }
    // Only syncs since the transfer began tell what became of it.
    if (!source->syncedAt || source->syncedAt == entry.sourceSyncedAt || !destination->syncedAt ||
        destination->syncedAt == entry.destinationSyncedAt)
        co_return;
    // Marked before the copy is searched for. The branches below that leave the original in place
    // clear the mark again.
    auto original = co_await store_.markLeaving(entry.uid, entry.sourceFolderID);
    if (!original) {
        // Gone from its folder (let go before the cut, or by another client), or on its way elsewhere.
        journal_->end(entry.sourceFolderID, entry.uid);
        co_return;
    }
    // The copy is recognised by its Message-ID alone. An entry without one leaves copied false, so
    // the original is not moved away on a guess.
    bool copied = false;
    if (!entry.messageID.empty()) {
        auto listing = store_.observeMessages(entry.destinationFolderID, -1);
        // Only the first listing is taken; if there is none, it counts as an empty folder.
        auto held = co_await listing.next();
        for (const auto& each : held.value_or(std::vector<MessageEntry>{}))
            copied = copied || each.message.messageIDHeader == entry.messageID;
    }
    auto account = co_await store_.account(source->accountID);
    auto folders = co_await store_.folders(source->accountID);
    const auto trash = destinationFolder(ActionDestination::deletion, folders);
    // Without a copy, an account or a Trash there is nothing to finish. An original that already
    // lies in the Trash would be moved onto itself, so it stays as well.
    if (!copied || !account || !trash || trash->id == source->id) {
        co_await store_.clearLeaving(entry.uid, entry.sourceFolderID);
        journal_->end(entry.sourceFolderID, entry.uid);
        if (copied || entry.messageID.empty())
            log.warning("a transfer cut short left the message in both accounts");
        else
            log.notice("a transfer cut short made no copy; the original stays where it was");
        co_return;
    }
    // Tried again after the next syncs when the server could not be asked; a refusal is final.
    bool letGo = false, final = false;
    // The catch blocks cannot await, so two flags carry the outcome out. Success sets letGo, an
    // ActionError other than notAnswered sets final, and with neither set the entry waits for
    // another pass.
    try {
        co_await writer_.move(entry.uid, original->placement.isSeen, *source, *trash, *account,
                              GestureNames::move);
        letGo = true;
    } catch (const ActionError& error) {
        final = error.which() != ActionError::Case::notAnswered;
        log.warning({"a transfer cut short could not be finished: ", logPublic(errorTypeName(error))});
    } catch (const std::exception& error) {
        log.warning({"a transfer cut short could not be finished yet: ", logPublic(errorTypeName(error))});
    }
    if (letGo) {
        journal_->end(entry.sourceFolderID, entry.uid);
        log.info("a transfer cut short was finished: the original went to its Trash");
        co_return;
    }
    // Whether refused or merely unanswered, the original is still in its folder and must show
    // again; only a refusal also drops the entry.
    co_await store_.clearLeaving(entry.uid, entry.sourceFolderID);
    if (final) {
        journal_->end(entry.sourceFolderID, entry.uid);
        log.warning("a transfer cut short left the message in both accounts");
    }
}

// The roles are swapped here: destination is where the message lies now, and source is where it
// returns to. Both are read again from the store, as either may have gone since the move.
asio::awaitable<void> MailActions::writeUndo(Move move, std::int64_t uid, AccountRecord account) {
    return actor_.run(
        [this, move = std::move(move), uid, account = std::move(account)]() -> asio::awaitable<void> {
            if (!move.destination.id || !move.source.id)
                throw ActionError::noDestination();
            auto destination = co_await store_.folder(*move.destination.id);
            auto source = co_await store_.folder(*move.source.id);
            if (!destination || !source || !destination->id || !source->id)
                throw ActionError::noDestination();
            auto newUID = co_await writer_.move(uid, move.message.placement.isSeen, *destination, *source,
                                                account, GestureNames::undoMove);
            // Without a new UID there is nothing to key the returned copy by, so none is inserted.
            if (!newUID)
                co_return;
            // The store skips the copy the completed move already carried back.
            std::vector<IncomingPlacement> returning{IncomingPlacement::returning(move.message, *newUID)};
            co_await store_.insert(std::move(returning), *move.source.id, nullptr);
        });
}

} // namespace tolmo
