/*
 * Keeps the running IDLE watches equal to a wanted set, worked out from the stored accounts and
 * folders and the list of recently opened ones. `noteOpened` changes that list and `apply` starts
 * and stops watches to match. Each watch reports through a closure that enters the actor, where
 * `handle` syncs the folder, notes the account's health or drops the ended watch. The opened list,
 * the watch map and the stop flag are touched inside actor runs. The coordinator must be owned by
 * a shared pointer, or its watches' reports go nowhere.
 */
#include "TolmoMail/Engine/MailIdleCoordinator.h"

#include "TolmoCommon/Log.h"
#include "TolmoMail/Engine/IdleWatchRule.h"
#include "TolmoMail/Engine/SyncFailure.h"
#include "TolmoPlatform/Cancellation.h"
#include "TolmoPlatform/Task.h"

#include <algorithm>

namespace tolmo {

namespace asio = boost::asio;

namespace {

const Log log{"MailIdleCoordinator"};

} // namespace

MailIdleCoordinator::MailIdleCoordinator(const asio::any_io_executor& executor, MailStore store,
                                         ServerLookup server, std::shared_ptr<AccountHealth> health,
                                         Clock& clock, SyncFolder sync, FolderWatch::Maker makeWatch)
    : actor_(executor), store_(store), server_(std::move(server)), health_(std::move(health)), clock_(&clock),
      sync_(std::move(sync)), makeWatch_(std::move(makeWatch)) {}

asio::awaitable<void> MailIdleCoordinator::noteOpened(std::vector<std::int64_t> folderIDs) {
    auto note = [this, folderIDs = std::move(folderIDs)]() -> asio::awaitable<void> {
        // Removed first, then put in front, so a reopened folder moves up: 9, 7, 4 with 7 opened
        // becomes 7, 9, 4.
        std::erase_if(opened_, [&](std::int64_t id) {
            return std::find(folderIDs.begin(), folderIDs.end(), id) != folderIDs.end();
        });
        opened_.insert(opened_.begin(), folderIDs.begin(), folderIDs.end());
        // The order is newest first, so the cut drops the folders opened longest ago.
        if (opened_.size() > openedKept)
            opened_.resize(openedKept);
        co_return;
    };
    co_await actor_.run(std::move(note));
    // Follows after the note's run has ended, because `apply` enters the actor itself.
    co_await apply();
}

asio::awaitable<void> MailIdleCoordinator::apply() {
    return actor_.run([this]() -> asio::awaitable<void> {
        if (isStopped_)
            co_return;
        std::map<std::int64_t, Wanted> wanted;
        // Tells a failed lookup from an empty result: after a store error the present watches
        // stay, while an empty set would stop them all.
        bool worked = false;
        try {
            wanted = co_await wantedWatches();
            worked = true;
        } catch (const std::exception& error) {
            log.warning(LogMessage::failure("could not work out the watch set: ", error));
        }
        // The stop flag is asked again after the await, so no watch starts if the stop came in
        // meanwhile.
        if (!worked || isStopped_)
            co_return;
        std::vector<std::shared_ptr<FolderWatch>> stale;
        for (auto watch = watches_.begin(); watch != watches_.end();) {
            if (wanted.contains(watch->first)) {
                ++watch;
                continue;
            }
            // The session is taken out before the entry goes. With the entry gone, the ended
            // report of the stopped watch finds nothing of its own to remove.
            stale.push_back(watch->second.session);
            watch = watches_.erase(watch);
        }
        for (const auto& [folderID, each] : wanted) {
            if (watches_.contains(folderID))
                continue;
            Watch watch = makeWatch(each);
            // Entered before it starts, so even an immediate end finds its entry and token.
            watches_.emplace(folderID, watch);
            watch.session->start();
        }
        // Comes last, so new watches need not wait for old ones that are slow to end.
        co_await stop(std::move(stale), actor_.executor());
    });
}

asio::awaitable<void> MailIdleCoordinator::stopAll() {
    return actor_.run([this]() -> asio::awaitable<void> {
        // Set before anything is awaited: from here on `apply` returns without starting a watch.
        isStopped_ = true;
        std::vector<std::shared_ptr<FolderWatch>> sessions;
        for (auto& [folderID, watch] : watches_)
            sessions.push_back(watch.session);
        watches_.clear();
        log.notice({"letting ", logPublic(sessions.size()), " watching connections go"});
        // Counted now, as the list is moved away in the next step.
        const std::size_t count = sessions.size();
        co_await stop(std::move(sessions), actor_.executor());
        log.notice({"all ", logPublic(count), " watching connections let go"});
    });
}

asio::awaitable<std::vector<std::int64_t>> MailIdleCoordinator::watchedFolders() const {
    return actor_.run([this]() -> asio::awaitable<std::vector<std::int64_t>> {
        std::vector<std::int64_t> ids;
        for (const auto& [folderID, watch] : watches_)
            ids.push_back(folderID);
        co_return ids;
    });
}

asio::awaitable<std::map<std::int64_t, MailIdleCoordinator::Wanted>>
MailIdleCoordinator::wantedWatches() const {
    std::map<std::int64_t, Wanted> wanted;
    auto accounts = co_await store_.accounts();
    for (const auto& account : accounts) {
        if (!account.id)
            continue;
        auto folders = co_await store_.folders(*account.id);
        // Holds pointers into `folders`, which stays unchanged for the rest of this account's
        // turn.
        std::map<std::int64_t, const FolderRecord*> selectable;
        std::optional<std::int64_t> inbox;
        bool inboxFound = false;
        for (const auto& folder : folders) {
            if (!folder.isSelectable)
                continue;
            if (folder.id)
                selectable.emplace(*folder.id, &folder);
            // The first selectable inbox counts, even one without an id; `inbox` then stays empty
            // and no later folder takes its place.
            if (!inboxFound && folder.role == FolderRole::inbox) {
                inboxFound = true;
                inbox = folder.id;
            }
        }
        // Folders of other accounts, gone or unselectable drop out before the cap counts.
        std::vector<std::int64_t> openedHere;
        for (std::int64_t id : opened_)
            if (selectable.contains(id))
                openedHere.push_back(id);
        for (std::int64_t id : IdleWatchRule::watched(inbox, openedHere, watchesPerAccount)) {
            auto folder = selectable.find(id);
            // Comparing with an empty `inbox` gives false, so without an inbox no folder is marked
            // as one.
            if (folder != selectable.end())
                wanted.emplace(id, Wanted{account, *folder->second, id == inbox});
        }
    }
    co_return wanted;
}

MailIdleCoordinator::Watch MailIdleCoordinator::makeWatch(const Wanted& wanted) {
    auto server = server_(wanted.account);
    // Tells this watch from an earlier or later one of the same folder.
    const std::uint64_t token = ++nextToken_;
    FolderWatch::OpenChannel open = [server]() { return server->openIdleChannel(); };
    // Held weakly: the coordinator owns the watch and the watch owns this closure, so a strong
    // reference would keep both alive for good.
    FolderWatch::Report report = [weak = weak_from_this(), folder = wanted.folder,
                                  accountID = wanted.account.id, token,
                                  isInbox = wanted.isInbox](IdleReport idle) -> asio::awaitable<void> {
        auto self = weak.lock();
        if (!self)
            co_return;
        auto handling = [self, idle, folder, accountID, token, isInbox]() -> asio::awaitable<void> {
            // An account without an id passes 0, but then never counts as inbox, so no health is
            // noted under 0.
            co_await self->handle(idle, folder, accountID.value_or(0), token, isInbox && accountID);
        };
        co_await self->actor_.run(std::move(handling));
    };
    return {makeWatch_(wanted.folder.path, std::move(open), *clock_, std::move(report)), token};
}

asio::awaitable<void> MailIdleCoordinator::handle(IdleReport report, FolderRecord folder,
                                                  std::int64_t accountID, std::uint64_t token, bool isInbox) {
    switch (report.kind) {
    case IdleReport::Kind::moved:
        co_await refresh(folder);
        co_return;
    case IdleReport::Kind::watching:
        if (isInbox)
            co_await health_->noteWatch(AccountWatch::watching(), accountID);
        co_return;
    case IdleReport::Kind::ended:
        if (folder.id) {
            // Only the watch's own entry is removed. If token 3 was replaced by token 5, a late
            // end of 3 leaves the entry of 5 alone. Once an entry is gone, the next `apply` can
            // start the folder's watch afresh.
            auto entry = watches_.find(*folder.id);
            if (entry != watches_.end() && entry->second.token == token)
                watches_.erase(entry);
        }
        // A watch that was stopped or cancelled ends without an error and leaves the account's
        // health as it is.
        if (report.error && isInbox)
            co_await health_->noteWatch(AccountWatch::unavailable(SyncFailure::watchReason(report.error)),
                                        accountID);
        co_return;
    }
}

asio::awaitable<void> MailIdleCoordinator::refresh(const FolderRecord& folder) {
    if (!folder.id)
        co_return;
    log.info({logPrivate(folder.path), " moved; syncing it"});
    // Errors stay in here, so a failed sync does not reach the watch that reported the change.
    try {
        co_await sync_(*folder.id, SyncSkipping::allowed);
    } catch (const CancellationError&) {
    } catch (const std::exception& error) {
        log.notice(LogMessage::failure("syncing a moved folder failed: ", error));
    }
}

asio::awaitable<void> MailIdleCoordinator::stop(std::vector<std::shared_ptr<FolderWatch>> sessions,
                                                asio::any_io_executor executor) {
    // Side by side: letting go takes as long as the slowest.
    std::vector<Task<bool>> stopping;
    // Each task holds its own pointer to the session, which keeps it alive until its stop is
    // through.
    for (auto& session : sessions)
        stopping.push_back(Task<bool>::start(executor, [session]() { return session->stop(); }));
    for (auto& each : stopping) {
        // Caught one by one, so a stop that fails does not keep the rest from being awaited.
        // Whether a session ended in time is not looked at.
        try {
            co_await each.value();
        } catch (const CancellationError&) {
        } catch (const std::exception&) {
        }
    }
}

} // namespace tolmo
