/*
 * Carries out one change in a server folder and then brings the store in line with it. The
 * operations go through write(), which opens a writer on the folder, runs check() on it before the
 * caller's body, and turns failures into ActionErrors. A flag change asks confirmHeld() afterwards
 * whether the UID is still there, while a move asks beforehand. move() and append() record their
 * result in the store only once write() has returned, so a failed write records no arrival.
 */
#include "TolmoMail/Engine/Actions/FolderWriter.h"

#include "TolmoCommon/Log.h"
#include "TolmoIMAP/Connection/IMAPErrors.h"
#include "TolmoMail/Engine/Actions/ActionError.h"
#include "TolmoPlatform/Cancellation.h"

#include <algorithm>
#include <set>

namespace tolmo {

namespace asio = boost::asio;

namespace {

const Log log{"FolderWriter"};

std::string shown(const std::optional<std::int64_t>& value) {
    return value ? std::to_string(*value) : "none";
}

// Other exception types make the cast null and count as not timed out.
bool timedOut(const std::exception& error) {
    auto failure = dynamic_cast<const imap::IMAPConnectionFailure*>(&error);
    return failure && failure->kind() == imap::IMAPConnectionFailure::Kind::timedOut;
}

} // namespace

ConfirmedUIDs::ConfirmedUIDs(const std::vector<std::int64_t>& asked,
                             const std::vector<std::int64_t>& answered) {
    // Only asked UIDs are sorted, and extra answers are ignored: asked 7, 9, 7 and answered 9, 12
    // gives confirmed 9 and missing 7, 7.
    const std::set<std::int64_t> held(answered.begin(), answered.end());
    for (std::int64_t uid : asked)
        (held.contains(uid) ? confirmed : missing).push_back(uid);
}

asio::awaitable<void> FolderWriter::write(FolderRecord folder, AccountRecord account, std::string action,
                                          WriterBody body) const {
    std::exception_ptr failure;
    try {
        auto server = server_(account);
        // The check and the body share one writer, so the body runs under the UIDVALIDITY that was
        // just compared. The references stay valid because this frame waits until withWriter is
        // done.
        WriterBody guarded = [&](imap::MailServerWriter& writer) -> asio::awaitable<void> {
            co_await check(writer, folder, action, store_);
            co_await body(writer);
        };
        co_await server->withWriter(folder.path, std::move(guarded));
        co_return;
    } catch (...) {
        failure = translateCancellation(std::current_exception());
    }
    // Sorted out first, or a cancelled gesture would be reported as refused.
    if (isCancellation(failure))
        throw CancellationError{};
    try {
        std::rethrow_exception(failure);
    } catch (const ActionError&) {
        // Errors from check() or the body, such as folderChanged or gone, already say what
        // happened and pass through unchanged.
        throw;
    } catch (const std::exception& error) {
        log.error(
            LogMessage::failure({logPublic(action), " failed in ", logPrivate(folder.path), ": "}, error));
        // A command that timed out may have been carried out: the user is not told it was refused.
        if (timedOut(error))
            throw ActionError::notAnswered(action);
    }
    // Reached only by a logged error that was not a timeout.
    throw ActionError::refused(action);
}

asio::awaitable<void> FolderWriter::check(imap::MailServerWriter& writer, const FolderRecord& folder,
                                          const std::string& action, const MailStore& store) {
    if (!folder.id)
        throw ActionError::noDestination();
    // Read again from the store, because the record passed in may be older than the UIDVALIDITY
    // stored now.
    auto fresh = co_await store.folder(*folder.id);
    if (!fresh)
        throw ActionError::noDestination();
    const std::optional<std::int64_t> server = writer.uidValidity();
    // A missing value or one below 1 counts as the server naming none, and the write is then
    // refused even if none is stored.
    const bool serverNamesOne = server && *server >= 1;
    if (serverNamesOne && !fresh->uidValidity) {
        log.info({"adopting UIDVALIDITY ", logPublic(*server), " for folder ", logPublic(*folder.id)});
        co_await store.open(*folder.id, *server);
        co_return;
    }
    // Stored 17 against server 17 goes on; stored 17 against server 18 ends in folderChanged.
    if (serverNamesOne && fresh->uidValidity == server)
        co_return;
    log.warning({"refused to write to folder ", logPublic(*folder.id), ": UIDVALIDITY stored ",
                 logPublic(shown(fresh->uidValidity)), ", server ", logPublic(shown(server))});
    throw ActionError::folderChanged(action);
}

asio::awaitable<void> FolderWriter::setFlag(imap::MessageFlag flag, bool value, std::int64_t uid,
                                            FolderRecord folder, AccountRecord account,
                                            std::string action) const {
    const std::string path = folder.path;
    WriterBody body = [&](imap::MailServerWriter& writer) -> asio::awaitable<void> {
        const std::vector<std::int64_t> uids{uid};
        co_await writer.setFlag(flag, value, uids, path);
        // The silent STORE is as quiet about a UID another client moved away as about one it flagged:
        // asked afterwards, the server says whether the flag landed.
        co_await confirmHeld(writer, uid, folder, &MailStore::removePlacements);
    };
    // The folder is passed as a copy because the body still refers to this one; moving it would
    // leave the body an emptied record.
    co_await write(folder, std::move(account), std::move(action), std::move(body));
}

asio::awaitable<void> FolderWriter::held(std::int64_t uid, FolderRecord folder, AccountRecord account,
                                         std::string action) const {
    // Changes nothing on the server; going through write() gives the question the same guard and
    // error handling as a change.
    WriterBody body = [&](imap::MailServerWriter& writer) -> asio::awaitable<void> {
        co_await confirmHeld(writer, uid, folder, &MailStore::removeLeaving);
    };
    co_await write(folder, std::move(account), std::move(action), std::move(body));
}

asio::awaitable<void> FolderWriter::confirmHeld(imap::MailServerWriter& writer, std::int64_t uid,
                                                const FolderRecord& folder, Removal removal) const {
    const std::vector<std::int64_t> asked{uid};
    auto answered = co_await writer.heldUIDs(asked);
    const ConfirmedUIDs split(asked, answered);
    if (split.missing.empty())
        co_return;
    // The id can be dereferenced because check() has already refused a folder without one.
    log.notice(
        {"UID ", logPublic(uid), " is no longer in folder ", logPublic(*folder.id), "; its placement goes"});
    // The copy is removed before the throw, so the store is already right when the caller sees
    // gone.
    co_await (store_.*removal)(split.missing, *folder.id);
    throw ActionError::gone();
}

asio::awaitable<std::optional<std::int64_t>> FolderWriter::move(std::int64_t uid, bool isSeen,
                                                                FolderRecord from, FolderRecord to,
                                                                AccountRecord account,
                                                                std::string action) const {
    // Both ids are needed to record the move, so they are tested before the server does something
    // the store could not follow.
    if (!from.id || !to.id)
        throw ActionError::noDestination();
    std::map<std::int64_t, std::int64_t> moved;
    WriterBody body = [&](imap::MailServerWriter& writer) -> asio::awaitable<void> {
        // IMAP passes over a UID that is not there without an error, so a move of a vanished
        // message would otherwise look like a success.
        co_await confirmHeld(writer, uid, from, &MailStore::removeLeaving);
        const std::vector<std::int64_t> confirmed{uid};
        moved = co_await writer.move(confirmed, from.path, to.path);
    };
    co_await write(from, account, action, std::move(body));

    std::optional<std::int64_t> newUID;
    // If the map takes 41 to 97, the new UID is 97. Without an entry it stays empty, and the move
    // is still recorded.
    if (auto found = moved.find(uid); found != moved.end())
        newUID = found->second;
    auto folders = co_await store_.folders(to.accountID);
    const bool hasAllMail = std::any_of(folders.begin(), folders.end(), [](const FolderRecord& folder) {
        return folder.role == FolderRole::allMail;
    });
    // True only for a move to the Trash in an account that also has an All Mail folder; an
    // archive, or a Trash without All Mail, gives false.
    const bool takesEveryFolder = hasAllMail && to.role == FolderRole::trash;
    co_await store_.completeMove(uid, isSeen, *from.id, *to.id, newUID, takesEveryFolder);
    co_return newUID;
}

asio::awaitable<std::optional<std::int64_t>> FolderWriter::append(std::vector<std::uint8_t> bytes,
                                                                  MessageFlags flags,
                                                                  std::chrono::system_clock::time_point date,
                                                                  FolderRecord to, AccountRecord account,
                                                                  std::string action) const {
    std::optional<std::int64_t> newUID;
    const std::string path = to.path;
    WriterBody body = [&](imap::MailServerWriter& writer) -> asio::awaitable<void> {
        // Moves the bytes out, so this body can run only once.
        newUID = co_await writer.append(std::move(bytes), path, flags, date);
    };
    co_await write(to, std::move(account), std::move(action), std::move(body));
    // Without a UID from the server the arrival is not recorded, though the append itself went
    // through.
    if (newUID && to.id)
        co_await store_.recordArrival(*to.id, flags.isSeen);
    co_return newUID;
}

} // namespace tolmo
