/*
 * Carries one message across two accounts so that the original goes only after its copy is
 * confirmed. The path runs from checking the accounts and reading the whole bytes, through
 * appending the copy, to moving the original into its own account's Trash. When that last move
 * fails, the copy is moved into the destination account's Trash instead. Until the append starts,
 * a failure leaves no copy behind; after it, the error thrown tells the caller in which account
 * the message may now be.
 */
#include "TolmoMail/Engine/Actions/TransferWriter.h"

#include "TolmoCommon/Log.h"
#include "TolmoMail/Engine/Actions/ActionDestination.h"
#include "TolmoMail/Engine/Actions/ActionError.h"
#include "TolmoPlatform/Cancellation.h"

#include <chrono>
#include <set>

namespace tolmo {

namespace asio = boost::asio;

namespace {

const Log log{"TransferWriter"};

// The seconds may carry a fraction: 1700000000.25 keeps its quarter second, cut down to the tick
// of the system clock.
std::chrono::system_clock::time_point sentTime(double secondsSince1970) {
    return std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::duration<double>(secondsSince1970)));
}

} // namespace

// Walks the attempted UIDs, so their order and any repeats are kept, and a confirmed UID that was
// not attempted is ignored. Attempted {7, 3, 9} with confirmed {9, 7, 5} gives {7, 9}.
std::vector<std::int64_t> Transfer::removable(const std::vector<std::int64_t>& attempted,
                                              const std::vector<std::int64_t>& confirmed) {
    const std::set<std::int64_t> held(confirmed.begin(), confirmed.end());
    std::vector<std::int64_t> result;
    for (std::int64_t uid : attempted)
        if (held.contains(uid))
            result.push_back(uid);
    return result;
}

asio::awaitable<void> TransferWriter::transfer(MessageEntry entry, FolderRecord source,
                                               FolderRecord destination, AccountRecord account,
                                               std::string action, Copying copying) const {
    // The store is asked about both accounts before any bytes are read or sent, so a missing
    // account or a failed store read ends the transfer with no copy made.
    auto destinationAccount = co_await store_.account(destination.accountID);
    if (!destinationAccount)
        throw ActionError::noDestination();
    auto sourceFolders = co_await store_.folders(source.accountID);
    const auto trash = destinationFolder(ActionDestination::deletion, sourceFolders);

    // None means absent or partial bytes; a read that failed has already thrown out of here.
    auto bytes = co_await wholeBytes(entry, action);
    if (!bytes) {
        // Bytes that cannot be had may mean another client took the original away: then the user hears
        // what a move inside the account would say, and the stale copy goes.
        co_await folders_.held(entry.placement.uid, source, account, action);
        throw ActionError::refused(action);
    }
    if (copying)
        copying();
    // The UID returned belongs to the copy in the destination folder. The lists below hold source
    // UIDs, so what gets confirmed is the entry's own UID, not this one.
    auto copyUID = co_await append(std::move(*bytes), entry, destination, *destinationAccount, action);
    std::vector<std::int64_t> confirmed;
    if (copyUID)
        confirmed.push_back(entry.placement.uid);
    const auto removable = Transfer::removable({entry.placement.uid}, confirmed);
    if (!copyUID || removable.empty()) {
        log.notice("the copy was not confirmed; the original stays where it was");
        throw ActionError::refused(action);
    }

    const LetGo let = co_await letGo(entry, source, trash, account, action);
    log.info({"copied 1 message to another account, ", logPublic(let.count), " let go by the source"});
    // One message is at stake, so this is 1 - 1 = 0 when the original went into the Trash, which
    // ends the transfer well, and 1 - 0 = 1 when it stayed or vanished and the copy has to be
    // taken back.
    if (int(removable.size()) - let.count < 1)
        co_return;
    // The original is still in its folder, so the error from takeBack passes to the caller as it
    // is.
    if (!let.vanished) {
        co_await takeBack(*copyUID, entry.placement.isSeen, destination, *destinationAccount, action);
        co_return;
    }
    // Another client took the original away meanwhile: the copy goes back all the same, and the user hears
    // that the message is gone, whatever became of the copy.
    try {
        co_await takeBack(*copyUID, entry.placement.isSeen, destination, *destinationAccount, action);
    } catch (const ActionError&) {
    }
    throw ActionError::gone();
}

asio::awaitable<std::optional<std::vector<std::uint8_t>>>
TransferWriter::wholeBytes(const MessageEntry& entry, const std::string& action) const {
    std::optional<std::vector<std::uint8_t>> bytes;
    try {
        bytes = co_await raw_(entry);
    } catch (...) {
        // A cancellation has to leave as CancellationError; turned into a refusal, it would look
        // like a failed transfer to the caller.
        auto failure = translateCancellation(std::current_exception());
        if (isCancellation(failure))
            throw CancellationError{};
        // Rethrown only to reach the text for the log. An exception of another type leaves no log
        // line but ends in the same refusal.
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& error) {
            log.error(LogMessage::failure("the message's bytes could not be read: ", error));
        } catch (...) {
        }
        throw ActionError::refused(action);
    }
    // Without an id the entry cannot be looked up in the store, so its bytes cannot be checked and
    // count as not had.
    if (!bytes || !entry.placement.id)
        co_return std::nullopt;
    // Checked after the read: the store must hold the message whole, at the size the server gave for it.
    auto held = co_await store_.entry(*entry.placement.id);
    // With a server size of 2048, a read of 2048 bytes passes and one of 1500 does not. A size of
    // 0 or below is not compared, and then the full byte state alone decides.
    const bool whole = held && held->message.byteState == ByteState::full &&
                       (held->message.size <= 0 || held->message.size == std::int64_t(bytes->size()));
    if (!whole) {
        log.notice(
            {"the message's bytes are not whole (", logPublic(bytes->size()), " read); nothing is copied"});
        co_return std::nullopt;
    }
    co_return bytes;
}

asio::awaitable<std::optional<std::int64_t>>
TransferWriter::append(std::vector<std::uint8_t> bytes, MessageEntry entry, FolderRecord destination,
                       AccountRecord account, std::string action) const {
    // The flags and the sent date travel with the bytes, so the copy is appended with the
    // original's marks and time.
    const MessageFlags flags = entry.placement.flags();
    try {
        co_return co_await folders_.append(std::move(bytes), flags, sentTime(entry.message.sentAt),
                                           std::move(destination), std::move(account), action);
    } catch (const ActionError& error) {
        // An APPEND sent but never answered may have made the copy: nothing proves the message is in one
        // account only.
        if (error.which() == ActionError::Case::notAnswered)
            throw ActionError::maybeInBothPlaces();
        // Only a refusal becomes an empty result, which transfer reports as refused under the same
        // action. Every other error keeps its own case.
        if (error.which() != ActionError::Case::refused)
            throw;
    }
    co_return std::nullopt;
}

asio::awaitable<TransferWriter::LetGo> TransferWriter::letGo(MessageEntry entry, FolderRecord source,
                                                             std::optional<FolderRecord> trash,
                                                             AccountRecord account,
                                                             std::string action) const {
    // A message that already lies in the Trash has nowhere to be let go to. The empty LetGo counts
    // 0, so transfer takes the copy back.
    if (!trash || trash->id == source.id) {
        log.notice("the original has no other Trash to go to");
        co_return LetGo{};
    }
    // A cancellation is no std::exception: it passes on.
    std::string failure;
    bool vanished = false;
    try {
        // Thrown inside the try on purpose of the handler below: a folder without an id ends like
        // a move that failed, with a count of 0, rather than leaving the copy standing.
        if (!source.id || !trash->id)
            throw ActionError::noDestination();
        co_await folders_.move(entry.placement.uid, entry.placement.isSeen, source, *trash, account, action);
        co_return LetGo{1, false};
    } catch (const ActionError& error) {
        failure = errorTypeName(error);
        vanished = error.which() == ActionError::Case::gone;
    } catch (const std::exception& error) {
        // Other errors say nothing about whether the original still exists, so `vanished` stays
        // false and it is treated as kept.
        failure = errorTypeName(error);
    }
    log.warning({"the source would not let go: ", logPublic(failure)});
    co_return LetGo{0, vanished};
}

asio::awaitable<void> TransferWriter::takeBack(std::int64_t uid, bool isSeen, FolderRecord destination,
                                               AccountRecord account, std::string action) const {
    // The Trash wanted here is the destination account's, since the UID given is the copy's and
    // the move stays inside that account.
    auto folders = co_await store_.folders(destination.accountID);
    const auto trash = destinationFolder(ActionDestination::deletion, folders);
    if (!trash)
        throw ActionError::inBothPlaces();
    try {
        // The handler below turns this into inBothPlaces as well, for the copy has not moved.
        if (!destination.id || !trash->id)
            throw ActionError::noDestination();
        co_await folders_.move(uid, isSeen, destination, *trash, account, action);
    } catch (const std::exception&) {
        log.warning("taking our copy back failed; both copies remain");
        throw ActionError::inBothPlaces();
    }
    // Reached once the copy is in the Trash: the message is back to its original alone, and the
    // caller still has to hear that the transfer failed.
    throw ActionError::sourceKept(action);
}

} // namespace tolmo
