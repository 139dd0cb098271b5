#pragma once

// The root of the mail engine that the windows hold: it owns the sync engine and the IDLE coordinator,
// keeps the state the views show (accounts, their folders, their health, which are syncing), runs the
// long-lived work (account and folder observations, health snapshots, wakes, the schedule, one body
// backfill per account) and answers the views' and the composer's requests. Its state lives on the main
// queue: every member is called there, and observers hear of a change there. Made with std::make_shared.

#include "TolmoCommon/AccountHealth.h"
#include "TolmoCommon/ChangeSignal.h"
#include "TolmoCommon/SettingsStore.h"
#include "TolmoMail/Engine/Actions/MailActions.h"
#include "TolmoMail/Engine/CacheDepth.h"
#include "TolmoMail/Engine/FolderWatch.h"
#include "TolmoMail/Engine/MailIdleCoordinator.h"
#include "TolmoMail/Engine/MailServers.h"
#include "TolmoMail/Engine/MailSyncEngine.h"
#include "TolmoMail/Engine/WakeSignal.h"
#include "TolmoMail/Scopes/MailListScope.h"
#include "TolmoPlatform/AsyncStream.h"
#include "TolmoPlatform/Clock.h"
#include "TolmoPlatform/Task.h"
#include "TolmoStore/MailStore.h"

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <variant>
#include <vector>

namespace tolmo {

class MailLibrary : public std::enable_shared_from_this<MailLibrary> {
public:
    // One element per wake of the computer from sleep.
    using Wakes = AsyncStream<std::monostate>;
    using Bytes = std::vector<std::uint8_t>;

    struct Parts {
        MailStore store;
        std::shared_ptr<MailServers> servers;
        MailServers::AccessToken accessToken; // Google's, by account address
        SettingsStore settings;
        std::shared_ptr<AccountHealth> health;
        Wakes wakes;
        Clock& clock;
        CacheDepth::Now now;
        FolderWatch::Maker makeWatch;
        boost::asio::any_io_executor work; // for the engine's actors, the backfills and the schedule
    };

    struct StoredAccount {
        AccountRecord account;
        std::int64_t id;
    };

    // Starts nothing. The main queue must be bound.
    explicit MailLibrary(Parts parts);

    // Observed state, in the store's order; an account has no folders entry before its first list.
    const std::vector<AccountRecord>& accounts() const { return accounts_; }
    bool accountsRead() const { return accountsRead_; }
    const std::map<std::int64_t, std::vector<FolderSummary>>& folders() const { return folders_; }
    const AccountHealth::Snapshot& health() const { return health_; }
    const std::set<std::int64_t>& syncing() const { return syncing_; }
    // Told after each change of the state above; an equal value stored again tells nobody.
    ChangeSignal& changes() { return changes_; }

    const MailStore& store() const { return store_; }
    const std::shared_ptr<MailSyncEngine>& engine() const { return engine_; }
    // The message gestures the mail views call.
    MailActions& actions() { return *actions_; }

    // The long-lived tasks, unless they run already.
    void start();
    // Cancels every task it keeps, without waiting.
    void stop();
    // Stops, closes the engine (its passes end, no new one starts), lets the IDLE connections go and
    // closes every server.
    boost::asio::awaitable<void> close();

    // Returns when every account's sync has ended; reports nothing itself.
    boost::asio::awaitable<void> syncAll();
    // The account's sync in a task of its own.
    void sync(const AccountRecord& account);
    // The folder's rows made again from its files, then its account synced; the store's error passed on,
    // FolderGoneError when the store has no such folder.
    boost::asio::awaitable<void> rebuild(std::int64_t folderID);

    std::optional<AccountRecord> account(std::int64_t id) const;
    std::optional<FolderRecord> folder(std::int64_t id) const;
    std::vector<StoredAccount> storedAccounts() const;
    // The account's selectable folders: with a role first in role order, then by path.
    std::vector<FolderSummary> sidebarFolders(std::int64_t accountID) const;
    // The list the user opened, for the IDLE watches.
    boost::asio::awaitable<void> noteOpened(MailListScope scope);
    boost::asio::awaitable<std::string> accessToken(AccountRecord account) const;
    // The whole message: from the store when it holds it whole, else fetched (and stored) from the server;
    // none when the copy's folder or account is gone or the server gives nothing. A header block is never
    // handed out as the message.
    boost::asio::awaitable<std::optional<Bytes>> rawMessage(MessageEntry entry) const;
    static boost::asio::awaitable<std::optional<Bytes>> rawMessage(MessageEntry entry, MailStore store,
                                                                   std::shared_ptr<MailSyncEngine> engine);

private:
    boost::asio::awaitable<void> accountsChanged(std::vector<AccountRecord> accounts);
    boost::asio::awaitable<void> syncToEnd(AccountRecord account);
    void startAccountTasks(const AccountRecord& account, std::int64_t id);
    template <class Body> Task<void> onMain(Body body) const {
        return Task<void>::start(main_, std::move(body));
    }
    template <class T> void publish(T& field, T value) {
        if (field == value)
            return;
        field = std::move(value);
        changes_.notify();
    }

    boost::asio::any_io_executor main_;
    boost::asio::any_io_executor work_;
    MailStore store_;
    std::shared_ptr<MailServers> servers_;
    MailServers::AccessToken accessToken_;
    SettingsStore settings_;
    std::shared_ptr<AccountHealth> accountHealth_;
    std::shared_ptr<Wakes> wakes_;
    Clock& clock_;
    CacheDepth depth_;
    std::shared_ptr<MailSyncEngine> engine_;
    std::shared_ptr<MailActions> actions_;
    std::shared_ptr<MailIdleCoordinator> watches_;

    std::vector<AccountRecord> accounts_;
    bool accountsRead_ = false;
    std::map<std::int64_t, std::vector<FolderSummary>> folders_;
    AccountHealth::Snapshot health_;
    std::set<std::int64_t> syncing_;
    ChangeSignal changes_;

    std::vector<Task<void>> tasks_;
    std::map<std::int64_t, Task<void>> folderTasks_;
    std::map<std::int64_t, Task<void>> backfillTasks_;
};

} // namespace tolmo
