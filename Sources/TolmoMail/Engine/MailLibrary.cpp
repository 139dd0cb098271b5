/*
 * Wires the sync engine, the IDLE watches and the message actions together and moves what the
 * store and the health report into the state the views observe. Account lists arrive through one
 * observation task, and each new account id gets its own folder observation and body backfill.
 * Syncs may be asked for on any executor but hop to the main queue, where the shared state is read
 * and written, and the engine does the fetching. State is replaced whole through publish, which
 * tells observers only when the value differs. The long-lived main-queue tasks hold the library
 * weakly, while a running sync holds it strongly until it ends.
 */
#include "TolmoMail/Engine/MailLibrary.h"

#include "TolmoCommon/Log.h"
#include "TolmoMail/Engine/BodyBackfill.h"
#include "TolmoMail/Engine/FolderGoneError.h"
#include "TolmoMail/Engine/MailSyncSchedule.h"
#include "TolmoMail/Engine/MessageHeaderFieldsReading.h"
#include "TolmoMail/Engine/SyncFailure.h"
#include "TolmoMail/Sidebar/SidebarFolders.h"
#include "TolmoPlatform/Cancellation.h"
#include "TolmoPlatform/MainQueue.h"

namespace tolmo {

namespace asio = boost::asio;

namespace {

const Log log{"MailLibrary"};

} // namespace

// The parts reach each other through copied shared pointers and never through this: the library
// owns them, so a strong reference back would be a cycle, and shared_from_this does not work
// inside a constructor. The engine must exist before the two lambdas below capture it.
MailLibrary::MailLibrary(Parts parts)
    : main_(MainQueue::shared()->executor()), work_(parts.work), store_(parts.store),
      servers_(std::move(parts.servers)), accessToken_(std::move(parts.accessToken)),
      settings_(parts.settings), accountHealth_(std::move(parts.health)),
      wakes_(std::make_shared<Wakes>(std::move(parts.wakes))), clock_(parts.clock),
      depth_(parts.settings, parts.now) {
    MailSyncEngine::ServerLookup server = [servers = servers_](const AccountRecord& account) {
        return servers->server(account);
    };
    // The library's clock outlives the engine; the engine only borrows it.
    engine_ = std::make_shared<MailSyncEngine>(work_, store_, server, depth_, parts.now,
                                               std::shared_ptr<Clock>(std::shared_ptr<Clock>(), &clock_));
    auto syncFolder = [engine = engine_](std::int64_t folderID, SyncSkipping skipping) {
        return engine->syncFolder(folderID, skipping);
    };
    watches_ = std::make_shared<MailIdleCoordinator>(work_, store_, server, accountHealth_, clock_,
                                                     syncFolder, std::move(parts.makeWatch));
    // Uses the static overload, so an action can read a message with just the store and the
    // engine, without the library.
    MailActions::RawReader raw = [store = store_, engine = engine_](MessageEntry entry) {
        return rawMessage(std::move(entry), store, engine);
    };
    actions_ = std::make_shared<MailActions>(work_, store_, server, std::move(raw), clock_);
}

void MailLibrary::start() {
    // Only stop empties tasks_, so a second start does nothing, while a start after stop sets the
    // tasks up again.
    if (!tasks_.empty())
        return;
    // The library keeps these tasks, so a strong capture would keep it alive for as long as they
    // run. Each loop locks the pointer for one element only and lets go before waiting for the
    // next.
    std::weak_ptr<MailLibrary> weak = weak_from_this();
    tasks_.push_back(onMain([weak, store = store_]() -> asio::awaitable<void> {
        auto lists = store.observeAccounts();
        try {
            while (auto list = co_await lists.next())
                if (auto self = weak.lock())
                    co_await self->accountsChanged(std::move(*list));
        } catch (const std::exception& error) {
            log.error({"account observation ended: ", logPublic(error.what())});
        }
    }));
    tasks_.push_back(onMain([weak, health = accountHealth_]() -> asio::awaitable<void> {
        auto snapshots = co_await health->snapshots();
        while (auto snapshot = co_await snapshots.next())
            if (auto self = weak.lock())
                self->publish(self->health_, std::move(*snapshot));
    }));
    // Carries the wakes from the stream on the main queue over to the schedule, which runs on the
    // work executor.
    auto wake = std::make_shared<WakeSignal>();
    tasks_.push_back(onMain([wakes = wakes_, wake]() -> asio::awaitable<void> {
        while (auto element = co_await wakes->next())
            wake->signal();
    }));
    MailSyncSchedule schedule(settings_, clock_, wake, [weak]() -> asio::awaitable<void> {
        if (auto self = weak.lock())
            co_await self->syncAll();
    });
    tasks_.push_back(Task<void>::start(work_, [schedule]() { return schedule.run(); }));
}

// Syncs started through sync() are not kept in these containers, so nothing here cancels them; in
// close it is the engine's closing that ends their passes.
void MailLibrary::stop() {
    for (auto& task : tasks_)
        task.cancel();
    for (auto& [id, task] : folderTasks_)
        task.cancel();
    for (auto& [id, task] : backfillTasks_)
        task.cancel();
    tasks_.clear();
    folderTasks_.clear();
    backfillTasks_.clear();
}

// The order matters: first the tasks that could ask for new syncs, then the engine, then the
// watches, whose reports call into the engine, and last the servers, whose connections both of
// them use.
asio::awaitable<void> MailLibrary::close() {
    stop();
    co_await engine_->close();
    co_await watches_->stopAll();
    co_await servers_->closeAll();
}

// Compares the new list with the previous one by id. With accounts 1 and 2 known and a list of 2
// and 3, account 1 loses its backfill and its server, account 3 gets its tasks and a first sync,
// and account 2 is left as it is. Accounts without an id are stored but get no tasks. The known
// ids must be gathered before accounts_ is overwritten.
asio::awaitable<void> MailLibrary::accountsChanged(std::vector<AccountRecord> accounts) {
    std::set<std::int64_t> known, current;
    for (const auto& account : accounts_)
        if (account.id)
            known.insert(*account.id);
    for (const auto& account : accounts)
        if (account.id)
            current.insert(*account.id);
    // The first list counts as a change even when it is empty, so that observers learn the
    // accounts have been read.
    const bool changed = !accountsRead_ || accounts_ != accounts;
    accountsRead_ = true;
    accounts_ = accounts;
    if (changed)
        changes_.notify();
    std::erase_if(backfillTasks_, [&current](auto& entry) {
        if (current.contains(entry.first))
            return false;
        entry.second.cancel();
        return true;
    });
    std::vector<std::int64_t> gone;
    for (std::int64_t id : known)
        if (!current.contains(id))
            gone.push_back(id);
    for (std::int64_t id : gone)
        co_await servers_->remove(id);
    if (!gone.empty())
        co_await watches_->apply();
    // Asks for a missing folder task, not for a new id: after stop and start the ids are still
    // known but the tasks are gone, so they are made again without an extra sync.
    for (const auto& account : accounts) {
        if (!account.id || folderTasks_.contains(*account.id))
            continue;
        startAccountTasks(account, *account.id);
        if (!known.contains(*account.id))
            sync(account);
    }
}

void MailLibrary::startAccountTasks(const AccountRecord& account, std::int64_t id) {
    std::weak_ptr<MailLibrary> weak = weak_from_this();
    folderTasks_.emplace(id, onMain([weak, store = store_, id]() -> asio::awaitable<void> {
                             auto lists = store.observeFolders(id);
                             try {
                                 while (auto list = co_await lists.next())
                                     if (auto self = weak.lock()) {
                                         // Works on a copy because publish compares it with the
                                         // field; changed in place, the two would be equal and
                                         // nobody would be told. Nothing is awaited between the
                                         // copy and the publish, so no other change on the main
                                         // queue is lost.
                                         auto folders = self->folders_;
                                         folders[id] = std::move(*list);
                                         self->publish(self->folders_, std::move(folders));
                                     }
                             } catch (const std::exception& error) {
                                 log.error({"folder observation ended: ", logPublic(error.what())});
                             }
                         }));
    BodyBackfill backfill(store_, engine_, depth_, clock_);
    backfillTasks_.emplace(id,
                           Task<void>::start(work_, [backfill, account]() { return backfill.run(account); }));
}

// Marks the account as syncing, runs the engine and records the outcome as the account's reach. A
// failure ends here in the health and the log and is not thrown on to the caller.
asio::awaitable<void> MailLibrary::syncToEnd(AccountRecord account) {
    auto self = shared_from_this();
    auto body = [self, account]() -> asio::awaitable<void> {
        if (!account.id)
            co_return;
        const std::int64_t id = *account.id;
        auto syncing = self->syncing_;
        syncing.insert(id);
        self->publish(self->syncing_, std::move(syncing));
        // C++ allows no co_await inside a catch handler, so the exception is kept and dealt with
        // after it.
        std::exception_ptr failure;
        try {
            co_await self->engine_->sync(account);
        } catch (...) {
            failure = std::current_exception();
        }
        // A cancelled sync says nothing about whether the server can be reached, so it leaves the
        // health and the watches alone.
        const bool cancelled = failure && isCancellation(failure);
        if (!cancelled) {
            if (!failure) {
                co_await self->accountHealth_->noteReach(AccountReach::reached(), id);
            } else {
                co_await self->accountHealth_->noteReach(AccountReach::failed(SyncFailure::message(failure)),
                                                         id);
                try {
                    std::rethrow_exception(failure);
                } catch (const std::exception& error) {
                    log.error(LogMessage::failure("sync failed: ", error));
                } catch (...) {
                    log.error({"sync failed: an unknown error"});
                }
            }
            co_await self->watches_->apply();
        }
        // Copied afresh, since other accounts may have begun or ended their syncs during the
        // awaits; writing back the earlier set would undo their marks.
        auto after = self->syncing_;
        after.erase(id);
        self->publish(self->syncing_, std::move(after));
    };
    co_await Actor::runOn(main_, std::move(body));
}

// Runs on the work executor when the schedule calls it, so the account list is fetched from the
// main queue first.
asio::awaitable<void> MailLibrary::syncAll() {
    auto self = shared_from_this();
    auto listed = [self]() -> asio::awaitable<std::vector<AccountRecord>> { co_return self->accounts_; };
    auto accounts = co_await Actor::runOn(main_, std::move(listed));
    std::vector<Task<void>> children;
    for (const auto& account : accounts)
        children.push_back(Task<void>::start(work_, [self, account]() { return self->syncToEnd(account); }));
    // All children are started before the first is awaited, so the accounts sync side by side. One
    // cancelled child does not stop the wait for the others.
    for (auto& child : children) {
        try {
            co_await child.value();
        } catch (const CancellationError&) {
        }
    }
    // With every account synced, what became of a transfer cut short is known.
    try {
        co_await self->actions_->finishTransfers().value();
    } catch (const std::exception& error) {
        log.error({"settling the transfers cut short failed: ", logPublic(errorTypeName(error))});
    }
}

void MailLibrary::sync(const AccountRecord& account) {
    onMain([self = shared_from_this(), account]() { return self->syncToEnd(account); });
}

asio::awaitable<void> MailLibrary::rebuild(std::int64_t folderID) {
    // The store rebuilds an unknown folder as nothing at all, which would read as success.
    const auto known = co_await store_.folder(folderID); // never in a condition: g++ 12 miscompiles that
    if (!known)
        throw FolderGoneError();
    co_await store_.rebuildFolder(folderID, MessageHeaderFieldsReading::read);
    // Read again because the folder may have gone during the rebuild; then there is no account to
    // sync.
    auto folder = co_await store_.folder(folderID);
    if (!folder)
        co_return;
    auto self = shared_from_this();
    // account() reads main-queue state, hence the hop. The sync is only started, so rebuild
    // returns before it ends.
    auto lookup = [self, accountID = folder->accountID]() -> asio::awaitable<void> {
        if (auto account = self->account(accountID))
            self->sync(*account);
        co_return;
    };
    co_await Actor::runOn(main_, std::move(lookup));
}

std::optional<AccountRecord> MailLibrary::account(std::int64_t id) const {
    for (const auto& account : accounts_)
        if (account.id == id)
            return account;
    return std::nullopt;
}

// Searches the observed lists, not the store, so a folder is not found before its account's first
// list has arrived.
std::optional<FolderRecord> MailLibrary::folder(std::int64_t id) const {
    for (const auto& [accountID, summaries] : folders_)
        for (const auto& summary : summaries)
            if (summary.folder.id == id)
                return summary.folder;
    return std::nullopt;
}

std::vector<MailLibrary::StoredAccount> MailLibrary::storedAccounts() const {
    std::vector<StoredAccount> stored;
    for (const auto& account : accounts_)
        if (account.id)
            stored.push_back({account, *account.id});
    return stored;
}

std::vector<FolderSummary> MailLibrary::sidebarFolders(std::int64_t accountID) const {
    auto found = folders_.find(accountID);
    if (found == folders_.end())
        return {};
    return SidebarFolders::ordered(found->second);
}

// A scope without a folder id stands for a role across accounts: with two accounts that each have
// one selectable inbox, the inbox scope gives two ids, in ascending account order.
asio::awaitable<void> MailLibrary::noteOpened(MailListScope scope) {
    std::vector<std::int64_t> ids;
    if (auto folderID = scope.folderID()) {
        ids.push_back(*folderID);
    } else {
        for (const auto& [accountID, summaries] : folders_)
            for (const auto& summary : summaries)
                if (summary.folder.isSelectable && summary.folder.role == scope.role() && summary.folder.id)
                    ids.push_back(*summary.folder.id);
    }
    co_await watches_->noteOpened(std::move(ids));
}

// A coroutine of its own, so that its frame keeps the account, and with it the address, alive
// while the token is awaited.
asio::awaitable<std::string> MailLibrary::accessToken(AccountRecord account) const {
    co_return co_await accessToken_(account.address);
}

asio::awaitable<std::optional<MailLibrary::Bytes>> MailLibrary::rawMessage(MessageEntry entry) const {
    return rawMessage(std::move(entry), store_, engine_);
}

// Takes everything by value, so the coroutine stays valid even if the library goes away while it
// waits.
asio::awaitable<std::optional<MailLibrary::Bytes>>
MailLibrary::rawMessage(MessageEntry entry, MailStore store, std::shared_ptr<MailSyncEngine> engine) {
    if (!entry.message.id)
        co_return std::nullopt;
    // The store answers only with a whole message, never with the header block a sync stored.
    if (auto whole = co_await store.rawMessage(*entry.message.id))
        co_return whole;
    auto folder = co_await store.folder(entry.placement.folderID);
    if (!folder)
        co_return std::nullopt;
    auto account = co_await store.account(folder->accountID);
    if (!account)
        co_return std::nullopt;
    co_return co_await engine->fetchBody(std::move(entry), std::move(*folder), std::move(*account));
}

} // namespace tolmo
