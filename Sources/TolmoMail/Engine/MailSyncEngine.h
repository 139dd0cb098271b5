#pragma once

#include "TolmoIMAP/Server/MailServer.h"
#include "TolmoMail/Engine/CacheDepth.h"
#include "TolmoMail/Engine/FolderChangeRule.h"
#include "TolmoMail/Engine/MailPruner.h"
#include "TolmoMail/Engine/ReceivedMessage.h"
#include "TolmoPlatform/Actor.h"
#include "TolmoPlatform/SystemClock.h"
#include "TolmoPlatform/Task.h"
#include "TolmoStore/MailStore.h"

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace tolmo {

// Brings each account's store up to date with its IMAP server: one pass per account at a time, joined by
// later callers and owned by none of them; single folders on request; the whole bytes of one message.
// Made with std::make_shared: a running pass keeps its engine alive.
class MailSyncEngine : public std::enable_shared_from_this<MailSyncEngine> {
public:
    using ServerLookup = std::function<std::shared_ptr<imap::MailServer>(const AccountRecord&)>;
    using Now = std::function<std::chrono::system_clock::time_point()>;

    // The cache window a folder was opened under, in whole months; none for everything.
    struct CacheWindow {
        std::optional<std::int64_t> months;
        friend bool operator==(const CacheWindow&, const CacheWindow&) = default;
    };
    using OpenedWindows = std::map<std::int64_t, CacheWindow>;

    // `clock` bounds every command of a sync (BoundedSession).
    MailSyncEngine(const boost::asio::any_io_executor& executor, MailStore store, ServerLookup server,
                   CacheDepth depth, Now now, std::shared_ptr<Clock> clock = std::make_shared<SystemClock>());

    // Runs the account's pass or joins the one running; its error reaches every caller.
    boost::asio::awaitable<void> sync(AccountRecord account);
    boost::asio::awaitable<void> syncFolder(std::int64_t folderID, SyncSkipping skipping);
    // Stores and gives the whole message; none when the server gave no bytes or the folder was renumbered
    // since the entry was stored, so another message's bytes are never filed under this one.
    boost::asio::awaitable<std::optional<std::vector<std::uint8_t>>>
    fetchBody(MessageEntry entry, FolderRecord folder, AccountRecord account);
    // The same without giving the bytes back: whether the message was stored. The message streams into its
    // file, so it is never held in memory whole.
    boost::asio::awaitable<bool> storeBody(MessageEntry entry, FolderRecord folder, AccountRecord account);
    // For the quit: cancels the passes running, and every later call that would need a server ends with
    // CancellationError, so nothing asks for a connection once the servers are closed.
    boost::asio::awaitable<void> close();

    // Opened in this run under this window, and synced before.
    static bool mayStayShut(const FolderRecord& folder, const OpenedWindows& opened,
                            const CacheWindow& window);
    // Selectable folders in sync order: roles first in role order, then by path as a file manager sorts.
    static std::vector<FolderRecord> syncOrder(std::vector<FolderRecord> folders);

private:
    using PassResult = std::map<std::int64_t, std::set<std::int64_t>>; // listed UIDs by folder id
    using SessionBody = imap::MailServer::SessionBody;

    // The task of one pass; it leaves `running_` itself, whoever still waits.
    boost::asio::awaitable<void> pass(AccountRecord account, std::int64_t accountID);
    boost::asio::awaitable<void> run(AccountRecord account, std::int64_t accountID);
    // Every command on `lent` within its bound; `result` gains each folder as its sync ends.
    boost::asio::awaitable<void> passBody(imap::MailServerSession& lent, std::int64_t accountID,
                                          CacheWindow window, OpenedWindows opened, PassResult& result) const;
    boost::asio::awaitable<void> settleAttachments(std::int64_t accountID) const;
    // Fetches the message into `received` and stores it; false when there was nothing to store.
    boost::asio::awaitable<bool> receive(const MessageEntry& entry, const FolderRecord& folder,
                                         const AccountRecord& account, ReceivedMessage& received);
    boost::asio::awaitable<void> sweep(PassResult listed);
    boost::asio::awaitable<void> pruneAccount(std::int64_t accountID) const;
    // The account's server; CancellationError once closed.
    std::shared_ptr<imap::MailServer> serverOf(const AccountRecord& account) const;
    static void logAnswer(FolderChange answer, const FolderRecord& folder, SyncSkipping skipping);
    CacheWindow currentWindow() const { return {depth_.months()}; }

    Actor actor_;
    MailStore store_;
    ServerLookup server_;
    CacheDepth depth_;
    MailPruner pruner_;
    Now now_;
    std::shared_ptr<Clock> clock_;
    std::map<std::int64_t, Task<void>> running_;
    std::set<std::int64_t> sweptAccounts_;
    std::set<std::int64_t> sweptFolders_;
    OpenedWindows openedWindows_;
    bool closed_ = false;
};

} // namespace tolmo
