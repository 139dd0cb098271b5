#include "TolmoMail/Engine/Actions/MailActions.h"

#include "TolmoCommon/Log.h"
#include "TolmoMail/Engine/Actions/GestureNames.h"
#include "TolmoPlatform/Cancellation.h"

#include <atomic>

namespace tolmo {

namespace asio = boost::asio;

namespace {

const Log log{"MailActions"};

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

MailActions::MailActions(const asio::any_io_executor& executor, MailStore store, ServerLookup server,
                         RawReader raw, Clock& clock)
    : executor_(executor), actor_(executor), store_(store), writer_(store, server),
      transfers_(store, FolderWriter(store, server), std::move(raw)), answers_(writeBound, clock, executor),
      writes_(writeBound, clock, executor) {}

template <class T>
Task<T> MailActions::gesture(std::string name, Step answer, std::function<asio::awaitable<T>()> write,
                             Step putBack) {
    // Whether the answer's change reached the store, known once the answer has ended. An answer cut by the
    // bound after its transaction committed counts too: its change is put back like any other, or a leaving
    // mark would hide the message with nothing left to clear it.
    auto applied = std::make_shared<std::atomic<bool>>(false);
    Task<void> answered = answers_.enqueue([answer = std::move(answer), applied]() -> asio::awaitable<void> {
        co_await answer();
        applied->store(true);
    });
    Task<T> written = writes_.enqueue([answered, write = std::move(write)]() -> asio::awaitable<T> {
        co_await answered.value();
        co_return co_await write();
    });
    auto settle = [name = std::move(name), answered, written, applied,
                   putBack = std::move(putBack)]() -> asio::awaitable<T> {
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
            failure = translateCancellation(std::current_exception());
        }
        try {
            co_await answered.value();
        } catch (...) {
            // Its outcome is in `applied`.
        }
        if (applied->load()) {
            try {
                co_await putBack();
            } catch (const std::exception& error) {
                log.error({logPublic(name),
                           ": the store could not be put back: ", logPublic(errorTypeName(error))});
            }
        }
        if (isNotAnswered(failure))
            throw ActionError::notAnswered(name);
        std::rethrow_exception(failure);
    };
    return Task<T>::start(executor_, std::move(settle));
}

Task<void> MailActions::setFlag(imap::MessageFlag flag, bool value, MessageEntry entry,
                                AccountRecord account) {
    const std::string& name = GestureNames::ofFlag(flag, value);
    const std::int64_t uid = entry.placement.uid;
    const std::int64_t folderID = entry.placement.folderID;
    const MessageFlags old = entry.placement.flags();
    MessageFlags changed = old;
    (flag == imap::MessageFlag::seen ? changed.isSeen : changed.isFlagged) = value;

    auto setFlags = [store = store_, uid, folderID](MessageFlags flags) -> asio::awaitable<void> {
        MailStore::FlagChanges changes{{uid, flags}};
        co_await store.changeFlags(std::move(changes), folderID);
    };
    Step answer = [setFlags, changed]() { return setFlags(changed); };
    std::function<asio::awaitable<void>()> write = [self = shared_from_this(), flag, value, uid, folderID,
                                                    account = std::move(account),
                                                    name]() -> asio::awaitable<void> {
        auto folder = co_await self->store_.folder(folderID);
        if (!folder)
            throw ActionError::noDestination();
        co_await self->writer_.setFlag(flag, value, uid, *folder, account, name);
    };
    Step putBack = [setFlags, old]() { return setFlags(old); };
    return gesture<void>(name, std::move(answer), std::move(write), std::move(putBack));
}

Task<MailActions::Move> MailActions::move(MessageEntry entry, FolderRecord destination,
                                          AccountRecord account) {
    const std::int64_t uid = entry.placement.uid;
    const std::int64_t folderID = entry.placement.folderID;
    Step answer = [store = store_, uid, folderID]() -> asio::awaitable<void> {
        auto marked = co_await store.markLeaving(uid, folderID);
        if (!marked)
            throw ActionError::gone();
    };
    std::function<asio::awaitable<Move>()> write =
        [self = shared_from_this(), entry = std::move(entry), destination = std::move(destination),
         account = std::move(account)]() { return self->writeMove(entry, destination, account); };
    Step putBack = [store = store_, uid, folderID]() { return store.clearLeaving(uid, folderID); };
    return gesture<Move>(GestureNames::move, std::move(answer), std::move(write), std::move(putBack));
}

Task<void> MailActions::undo(Move move, AccountRecord account) {
    if (!move.destinationUID || !move.destination.id)
        return Task<void>::start(executor_, []() -> asio::awaitable<void> {
            throw ActionError::cannotUndo();
            co_return;
        });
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
    return gesture<void>(GestureNames::undoMove, std::move(answer), std::move(write), std::move(putBack));
}

asio::awaitable<MailActions::Move> MailActions::writeMove(MessageEntry entry, FolderRecord destination,
                                                          AccountRecord account) {
    return actor_.run([this, entry = std::move(entry), destination = std::move(destination),
                       account = std::move(account)]() -> asio::awaitable<Move> {
        auto source = co_await store_.folder(entry.placement.folderID);
        if (!source)
            throw ActionError::noDestination();
        if (destination.accountID != source->accountID) {
            co_await transfers_.transfer(entry, *source, destination, account, GestureNames::move);
            Move moved{entry, *source, destination, std::nullopt};
            co_return moved;
        }
        auto newUID = co_await writer_.move(entry.placement.uid, entry.placement.isSeen, *source, destination,
                                            account, GestureNames::move);
        Move moved{entry, *source, destination, newUID};
        co_return moved;
    });
}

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
            if (!newUID)
                co_return;
            // The store skips the copy the completed move already carried back.
            std::vector<IncomingPlacement> returning{IncomingPlacement::returning(move.message, *newUID)};
            co_await store_.insert(std::move(returning), *move.source.id, std::nullopt);
        });
}

} // namespace tolmo
