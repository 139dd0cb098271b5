#pragma once

#include "TolmoCommon/SerialQueue.h"
#include "TolmoMail/Engine/Actions/ActionDestination.h"
#include "TolmoMail/Engine/Actions/ActionError.h"
#include "TolmoMail/Engine/Actions/FolderWriter.h"
#include "TolmoMail/Engine/Actions/TransferJournal.h"
#include "TolmoMail/Engine/Actions/TransferWriter.h"
#include "TolmoPlatform/Actor.h"
#include "TolmoPlatform/Clock.h"
#include "TolmoPlatform/Task.h"

#include <atomic>
#include <boost/asio/any_io_executor.hpp>
#include <chrono>
#include <memory>
#include <optional>

namespace tolmo {

// The user's gestures on one message: flag, read, move (delete and archive are moves) and undo. Each shows
// in the store at once (the answer), then goes to the server (the write), and is put back in the store when
// the write fails: only what its own answer changed, and only where no later gesture has changed it since.
// Answers run one at a time in call order, and so do writes, each within `writeBound`.
// Made with std::make_shared: a running gesture keeps its actions alive.
class MailActions : public std::enable_shared_from_this<MailActions> {
public:
    using ActionError = tolmo::ActionError;
    using Destination = ActionDestination;
    using ServerLookup = FolderWriter::ServerLookup;
    using RawReader = TransferWriter::RawReader;

    // A finished move, and what its undo takes.
    struct Move {
        MessageEntry message; // as it was in the source folder
        FolderRecord source;  // as the store held it when the write ran
        FolderRecord destination;
        std::optional<std::int64_t> destinationUID; // none when the server named none, or across accounts
        friend bool operator==(const Move&, const Move&) = default;
    };

    static constexpr Clock::Duration writeBound = std::chrono::seconds(30);

    // `executor` runs the queues and the gestures' tasks; `clock` bounds them and must outlive the actions.
    MailActions(const boost::asio::any_io_executor& executor, MailStore store, ServerLookup server,
                RawReader raw, Clock& clock);

    // Each returns at once, without waiting for the actor; the task ends when the write has.
    Task<void> setFlag(imap::MessageFlag flag, bool value, MessageEntry entry, AccountRecord account);
    Task<Move> move(MessageEntry entry, FolderRecord destination, AccountRecord account);
    Task<void> undo(Move move, AccountRecord account);

    // Settles the transfers to another account that a bound, a crash or a kill cut short, once syncs of
    // both folders since have shown what became of them: when the copy is there and the original still in
    // place, the original goes to its Trash, as the move would have done; when no copy came, the original
    // stays. What cannot be settled now is tried again next time; what never can is logged.
    Task<void> finishTransfers();

    static std::optional<FolderRecord> destination(Destination destination,
                                                   const std::vector<FolderRecord>& folders) {
        return destinationFolder(destination, folders);
    }

private:
    class FlagClaims;
    using Step = std::function<boost::asio::awaitable<void>()>;
    // What a gesture adds to the common scheme at its end.
    struct Ending {
        std::function<void()> settled;                          // once its task has its outcome
        std::function<std::optional<ActionError>()> unanswered; // said instead of notAnswered, when given
    };
    // The put-back runs on the answers queue, after the answers of gestures called before it ended.
    template <class T>
    Task<T> gesture(std::string name, Step answer, std::function<boost::asio::awaitable<T>()> write,
                    Step putBack, Ending ending);

    boost::asio::awaitable<Move> writeMove(MessageEntry entry, FolderRecord destination,
                                           AccountRecord account, std::shared_ptr<std::atomic<bool>> copying);
    boost::asio::awaitable<void> writeTransfer(const MessageEntry& entry, const FolderRecord& source,
                                               const FolderRecord& destination, const AccountRecord& account,
                                               std::shared_ptr<std::atomic<bool>> copying);
    boost::asio::awaitable<void> finishTransfer(const TransferJournal::Entry& entry);
    boost::asio::awaitable<void> writeUndo(Move move, std::int64_t uid, AccountRecord account);

    boost::asio::any_io_executor executor_;
    Actor actor_;
    MailStore store_;
    FolderWriter writer_;
    TransferWriter transfers_;
    SerialQueue answers_;
    SerialQueue writes_;
    std::shared_ptr<FlagClaims> claims_;
    std::shared_ptr<TransferJournal> journal_;
};

} // namespace tolmo
