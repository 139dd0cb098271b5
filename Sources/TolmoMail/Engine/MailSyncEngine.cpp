/*
 * Brings local mail up to date from IMAP servers. A caller starts or joins an account's task,
 * which lists the folders, asks their statuses, leaves unchanged ones shut and syncs the others
 * over one session; sweeping and pruning follow. Single-folder syncs and message fetches borrow
 * sessions of their own. What has been opened and swept is remembered only in this object, so a
 * new engine starts without that knowledge. The public coroutines enter through the actor, and the
 * shared maps and sets are used from there and from the pass tasks on its executor.
 */
#include "TolmoMail/Engine/MailSyncEngine.h"

#include "TolmoCommon/LocalizedOrder.h"
#include "TolmoCommon/Log.h"
#include "TolmoIMAP/Connection/IMAPErrors.h"
#include "TolmoMIME/MIMEMessage.h"
#include "TolmoMail/Engine/BoundedSession.h"
#include "TolmoMail/Engine/FolderSync.h"
#include "TolmoMail/Engine/MessageHeaderFieldsReading.h"
#include "TolmoPlatform/Cancellation.h"

#include <algorithm>
#include <memory>

namespace tolmo {

namespace asio = boost::asio;

namespace {

const Log log{"MailSyncEngine"};

bool readAttachments(std::span<const std::uint8_t> bytes) {
    return MIMEMessage(bytes).hasAttachments();
}

// The stored side of the comparison in FolderChangeRule. The two counts are widened to 64 bits,
// and a missing count stays missing instead of becoming zero.
FolderMarks marksOf(const FolderRecord& folder) {
    auto count = [](std::optional<int> value) -> std::optional<std::int64_t> {
        if (!value)
            return std::nullopt;
        return *value;
    };
    return {folder.uidValidity,         folder.uidNext,  folder.highestModSeq, count(folder.serverCount),
            count(folder.serverUnread), folder.mailboxID};
}

std::optional<imap::FolderStatus> statusOf(const std::map<std::string, imap::FolderStatus>& statuses,
                                           const std::string& path) {
    auto found = statuses.find(path);
    if (found == statuses.end())
        return std::nullopt;
    return found->second;
}

// Weighs all asked folders together. A path without an answer still adds an empty entry, so the
// rule sees one entry per path.
ModSeqKind kindOf(const std::map<std::string, imap::FolderStatus>& statuses,
                  const std::vector<std::string>& paths) {
    std::vector<std::optional<imap::FolderStatus>> asked;
    asked.reserve(paths.size());
    for (const auto& path : paths)
        asked.push_back(statusOf(statuses, path));
    return FolderChangeRule::kind(asked);
}

} // namespace

MailSyncEngine::MailSyncEngine(const asio::any_io_executor& executor, MailStore store, ServerLookup server,
                               CacheDepth depth, Now now, std::shared_ptr<Clock> clock)
    : actor_(executor), store_(store), server_(std::move(server)), depth_(depth), pruner_(store, depth),
      now_(std::move(now)), clock_(std::move(clock)) {}

// Takes no account of what the server says: the callers combine it with the FolderChange answer. A
// folder recorded under 3 months is opened again once the window is 12, even if nothing changed on
// the server, because the recorded window no longer equals the current one.
bool MailSyncEngine::mayStayShut(const FolderRecord& folder, const OpenedWindows& opened,
                                 const CacheWindow& window) {
    if (!folder.id || !folder.syncedAt)
        return false;
    auto found = opened.find(*folder.id);
    return found != opened.end() && found->second == window;
}

std::vector<FolderRecord> MailSyncEngine::syncOrder(std::vector<FolderRecord> folders) {
    std::erase_if(folders, [](const FolderRecord& folder) { return !folder.isSelectable; });
    const LocalizedOrder order;
    // With b holding a role and a and c holding none, the order is b, a, c. Two folders of the
    // same role compare equal and keep the order they came in.
    std::stable_sort(folders.begin(), folders.end(), [&](const FolderRecord& a, const FolderRecord& b) {
        if (a.role.has_value() != b.role.has_value())
            return a.role.has_value();
        if (a.role)
            return *a.role < *b.role;
        return order.compare(a.path, b.path) < 0;
    });
    return folders;
}

void MailSyncEngine::logAnswer(FolderChange answer, const FolderRecord& folder, SyncSkipping skipping) {
    if (answer == FolderChange::unchanged && skipping == SyncSkipping::refused)
        log.info(
            {"folder ", logPrivate(folder.path), ": ", logPublic(caseName(answer)), ", opened all the same"});
    else
        log.info({"folder ", logPrivate(folder.path), ": ", logPublic(caseName(answer))});
}

asio::awaitable<void> MailSyncEngine::sync(AccountRecord account) {
    return actor_.run([this, account = std::move(account)]() -> asio::awaitable<void> {
        if (!account.id)
            co_return;
        const std::int64_t id = *account.id;
        auto running = running_.find(id);
        // Nothing is awaited between this lookup and the insert below, so two callers cannot both
        // start a pass for one account.
        if (running == running_.end()) {
            auto task = Task<void>::start(actor_.executor(), [self = shared_from_this(), account, id]() {
                return self->pass(account, id);
            });
            running = running_.emplace(id, task).first;
        }
        // A copy, because the pass erases its map entry while callers may still be waiting; a
        // reference into the map would dangle.
        Task<void> task = running->second;
        co_await task.value();
    });
}

asio::awaitable<void> MailSyncEngine::close() {
    return actor_.run([this]() -> asio::awaitable<void> {
        // Set before the cancels, so a pass that has not yet asked for its server is turned away
        // in serverOf. The passes are only told to stop here; nothing waits for them to end.
        closed_ = true;
        for (auto& [id, task] : running_)
            task.cancel();
        co_return;
    });
}

std::shared_ptr<imap::MailServer> MailSyncEngine::serverOf(const AccountRecord& account) const {
    if (closed_)
        throw CancellationError();
    return server_(account);
}

asio::awaitable<void> MailSyncEngine::pass(AccountRecord account, std::int64_t accountID) {
    std::exception_ptr failure;
    try {
        co_await run(std::move(account), accountID);
    } catch (...) {
        failure = std::current_exception();
    }
    // Done after success and failure alike. An entry left behind would make every later sync join
    // the finished task instead of starting a new pass.
    running_.erase(accountID);
    if (failure)
        std::rethrow_exception(failure);
}

asio::awaitable<void> MailSyncEngine::run(AccountRecord account, std::int64_t accountID) {
    // The insert reports true only for an account this engine has not passed before, so the start
    // sweep here and the settling of attachments at the end each run at most once per account.
    const bool firstPass = sweptAccounts_.insert(accountID).second;
    if (firstPass)
        co_await store_.sweepAtStart(accountID);
    const CacheWindow window = currentWindow();
    // Window and opened folders are copied once, as both can change while the pass waits. If the
    // setting goes from 3 to 12 months midway, the folders are still recorded under 3, and the
    // next pass opens them again.
    const OpenedWindows opened = openedWindows_;
    auto server = serverOf(account);
    // Filled folder by folder, so what a lost connection cut short keeps the folders synced before it.
    PassResult result;
    // Borrows locals of this coroutine by reference, so they must outlive the session; withSession
    // is awaited in the same frame for that reason.
    SessionBody body = [this, accountID, &window, &opened, &result](imap::MailServerSession& session) {
        return passBody(session, accountID, window, opened, result);
    };
    // A catch handler cannot contain co_await, so the error is carried out of it to let the sweep
    // run before it is thrown again.
    std::exception_ptr lost;
    try {
        co_await server->withSession(std::move(body));
    } catch (...) {
        lost = std::current_exception();
    }
    // If the connection breaks after 3 of 10 folders, those 3 are still recorded and swept, then
    // the error goes on to the callers and pruning is left out. With no folder finished, or after
    // a cancellation, the error goes on at once.
    if (lost && (result.empty() || isCancellation(lost)))
        std::rethrow_exception(lost);
    for (const auto& [folderID, listed] : result)
        openedWindows_[folderID] = window;
    co_await sweep(result);
    if (lost)
        std::rethrow_exception(lost);
    co_await pruneAccount(accountID);
    if (firstPass)
        co_await settleAttachments(accountID);
}

asio::awaitable<void> MailSyncEngine::passBody(imap::MailServerSession& lent, std::int64_t accountID,
                                               CacheWindow window, OpenedWindows opened,
                                               PassResult& result) const {
    BoundedSession session(lent, *clock_);
    auto listing = co_await session.listFolders();
    std::vector<std::string> paths;
    std::vector<FolderRecord> records;
    std::set<std::string> seen;
    for (const auto& folder : listing) {
        // A folder the server lists twice is one folder; storing it twice would fail every pass.
        if (!seen.insert(folder.path).second)
            continue;
        paths.push_back(folder.path);
        records.emplace_back(accountID, folder.path, folder.name, folder.delimiter, folder.role,
                             folder.isSelectable);
    }
    // Gets every listed path, unselectable folders included, so that only folders absent from the
    // listing can count as vanished.
    co_await pruner_.pruneVanishedFolders(paths, accountID);
    // The records above are built from the listing alone. The returned ones are used from here on,
    // since the loop needs their ids and stored marks.
    auto stored = co_await store_.storeFolders(std::move(records), accountID);
    auto sorted = syncOrder(std::move(stored));
    std::vector<std::string> asked;
    for (const auto& folder : sorted)
        asked.push_back(folder.path);
    // Asked for all selectable folders in one call, before any is opened, because the MODSEQ kind
    // is judged from the whole set and each comparison below depends on it.
    auto statuses = co_await session.statuses(asked);
    const ModSeqKind kind = kindOf(statuses, asked);

    int leftShut = 0;
    for (const auto& folder : sorted) {
        co_await checkCancellation();
        if (!folder.id)
            continue;
        auto status = statusOf(statuses, folder.path);
        FolderChange answer = FolderChangeRule::compare(status, marksOf(folder), kind);
        // An unchanged answer is not enough to skip a folder. As long as no opening is recorded
        // for it in this engine, it is opened whatever the server answered.
        if (mayStayShut(folder, opened, window)) {
            logAnswer(answer, folder, SyncSkipping::allowed);
            if (answer == FolderChange::unchanged) {
                // A skipped folder stays out of `result`: it keeps its recorded window and is not
                // swept against a UID list nobody fetched.
                ++leftShut;
                continue;
            }
        } else {
            logAnswer(answer, folder, SyncSkipping::refused);
        }
        try {
            FolderSync sync(session, store_, pruner_, depth_, now_());
            auto listed = co_await sync.run(folder, status);
            // Reached only when the folder's sync ended well, so a failed folder is neither
            // recorded as opened by this pass nor swept.
            result[*folder.id] = std::move(listed);
        } catch (const std::exception& error) {
            log.error(LogMessage::failure({"folder sync failed: ", logPrivate(folder.path), " "}, error));
            // Every later folder would fail on it too: the pass ends with the loss, and says why.
            if (imap::isConnectionLoss(std::current_exception()))
                throw;
        }
    }
    log.notice({logPublic(leftShut), " of ", logPublic(sorted.size()),
                " folders unchanged and not opened, MODSEQ ", logPublic(caseName(kind))});
}

// Does not join a running pass. A folder or account missing from the store, or an unselectable
// folder, ends it quietly; a failed sync reaches the caller, where a pass would log it and go on.
asio::awaitable<void> MailSyncEngine::syncFolder(std::int64_t folderID, SyncSkipping skipping) {
    return actor_.run([this, folderID, skipping]() -> asio::awaitable<void> {
        auto folder = co_await store_.folder(folderID);
        if (!folder || !folder->isSelectable)
            co_return;
        auto account = co_await store_.account(folder->accountID);
        if (!account)
            co_return;
        const CacheWindow window = currentWindow();
        // Stays refused when the folder has to be opened anyway, and then its own status is
        // enough. Only when skipping is possible are all selectable folders of the account asked,
        // so that the MODSEQ kind is judged from the same set as in a pass.
        SyncSkipping weighed = SyncSkipping::refused;
        std::vector<std::string> asked{folder->path};
        if (skipping == SyncSkipping::allowed && mayStayShut(*folder, openedWindows_, window)) {
            weighed = SyncSkipping::allowed;
            asked.clear();
            auto folders = co_await store_.folders(folder->accountID);
            for (const auto& each : folders)
                if (each.isSelectable)
                    asked.push_back(each.path);
        }
        auto server = serverOf(*account);
        auto body =
            [&](imap::MailServerSession& lent) -> asio::awaitable<std::optional<std::set<std::int64_t>>> {
            BoundedSession session(lent, *clock_);
            auto statuses = co_await session.statuses(asked);
            auto status = statusOf(statuses, folder->path);
            FolderChange answer =
                FolderChangeRule::compare(status, marksOf(*folder), kindOf(statuses, asked));
            logAnswer(answer, *folder, weighed);
            // Nullopt says the folder was left shut. An empty set is different: the folder was
            // opened and listed no messages, and it still has to be recorded and swept.
            if (weighed == SyncSkipping::allowed && answer == FolderChange::unchanged)
                co_return std::nullopt;
            FolderSync sync(session, store_, pruner_, depth_, now_());
            co_return co_await sync.run(*folder, status);
        };
        auto listed = co_await server->withSessionValue<std::optional<std::set<std::int64_t>>>(body);
        if (!listed)
            co_return;
        openedWindows_[folderID] = window;
        PassResult swept{{folderID, std::move(*listed)}};
        co_await sweep(std::move(swept));
    });
}

asio::awaitable<std::optional<std::vector<std::uint8_t>>>
MailSyncEngine::fetchBody(MessageEntry entry, FolderRecord folder, AccountRecord account) {
    using Bytes = std::vector<std::uint8_t>;
    return actor_.run([this, entry = std::move(entry), folder = std::move(folder),
                       account = std::move(account)]() -> asio::awaitable<std::optional<Bytes>> {
        ReceivedMessage received(store_.tree());
        const bool stored = co_await receive(entry, folder, account, received);
        if (!stored)
            co_return std::nullopt;
        co_return received.bytes();
    });
}

asio::awaitable<bool> MailSyncEngine::storeBody(MessageEntry entry, FolderRecord folder,
                                                AccountRecord account) {
    return actor_.run([this, entry = std::move(entry), folder = std::move(folder),
                       account = std::move(account)]() -> asio::awaitable<bool> {
        ReceivedMessage received(store_.tree());
        co_return co_await receive(entry, folder, account, received);
    });
}

asio::awaitable<bool> MailSyncEngine::receive(const MessageEntry& entry, const FolderRecord& folder,
                                              const AccountRecord& account, ReceivedMessage& received) {
    if (!entry.message.id)
        co_return false;
    auto server = serverOf(account);
    auto body = [&](imap::MailServerSession& session) -> asio::awaitable<bool> {
        // A folder this connection has open already costs no second EXAMINE, which a server opening a
        // large folder answers slowly. Its answer there holds for as long as the folder stays selected;
        // once the store knows the folder further on than that answer, it is asked again.
        std::optional<imap::FolderStatus> examined = session.openAnswer(folder.path);
        if (!examined || FolderSync::isAnotherFolder(folder, *examined))
            examined = co_await session.examine(folder.path);
        // A renumbered folder, or another under this name, may give this UID to another message.
        if (!folder.uidValidity || FolderSync::isAnotherFolder(folder, *examined))
            co_return false;
        co_return co_await session.fetchBody(entry.placement.uid, received);
    };
    const bool fetched = co_await server->withSessionValue<bool>(body);
    if (!fetched)
        co_return false;
    // Runs after the session has been given back, so the connection is not held during the write,
    // and only for a message that was fetched.
    co_await received.store(store_, *entry.message.id);
    co_return true;
}

asio::awaitable<void> MailSyncEngine::sweep(PassResult listed) {
    for (auto& [folderID, uids] : listed) {
        // Each folder is swept once per engine. The insert claims it before the await, so another
        // sync finishing meanwhile does not sweep it as well.
        if (!sweptFolders_.insert(folderID).second)
            continue;
        std::exception_ptr failure;
        try {
            co_await store_.sweep(folderID, std::move(uids), MessageHeaderFieldsReading::read);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!failure)
            continue;
        // Gives the claim back, so the next sync that opens the folder tries the sweep again.
        sweptFolders_.erase(folderID);
        // Thrown again only to choose the log line by its type. Neither handler lets it out, so
        // the remaining folders still get their turn.
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& error) {
            log.error(LogMessage::failure({"folder sweep failed: ", logPublic(folderID), " "}, error));
        } catch (...) {
            log.error({"folder sweep failed: ", logPublic(folderID), " cancelled"});
        }
    }
}

// Housekeeping after a pass that went through: a failure is logged and a cancellation dropped, so
// neither turns the pass into an error. If the orphans fail, the bytes are left for the next pass.
asio::awaitable<void> MailSyncEngine::pruneAccount(std::int64_t accountID) const {
    try {
        co_await pruner_.pruneOrphans(accountID);
        co_await pruner_.pruneBytesOutsideWindow(accountID);
    } catch (const std::exception& error) {
        log.error(LogMessage::failure({"account prune failed: ", logPublic(accountID), " "}, error));
    } catch (const CancellationError&) {
    }
}

// Called after pruning, so bytes dropped there need not be parsed. Like pruning, it never fails
// the pass.
asio::awaitable<void> MailSyncEngine::settleAttachments(std::int64_t accountID) const {
    try {
        int settled = co_await store_.settleAttachments(accountID, readAttachments);
        if (settled > 0)
            log.notice({"read the attachment state of ", logPublic(settled), " held messages"});
    } catch (const std::exception& error) {
        log.error(
            LogMessage::failure({"reading the attachment state failed: ", logPublic(accountID), " "}, error));
    } catch (const CancellationError&) {
    }
}

} // namespace tolmo
