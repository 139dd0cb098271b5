#pragma once

// Keeps an IDLE watch on each account's inbox and on its most recently opened folders (at most four per
// account), syncs a watched folder when the server reports a change, and keeps the account health's watch
// state from the inbox watch. An actor: its operations run one at a time on its own strand. Made with
// std::make_shared, so the watches' reports can tell when it is gone.

#include "TolmoCommon/AccountHealth.h"
#include "TolmoMail/Engine/FolderChangeRule.h"
#include "TolmoMail/Engine/FolderWatch.h"
#include "TolmoPlatform/Actor.h"
#include "TolmoStore/MailStore.h"

#include <boost/asio/awaitable.hpp>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace tolmo {

class MailIdleCoordinator : public std::enable_shared_from_this<MailIdleCoordinator> {
public:
    using ServerLookup = std::function<std::shared_ptr<imap::MailServer>(const AccountRecord&)>;
    using SyncFolder = std::function<boost::asio::awaitable<void>(std::int64_t folderID, SyncSkipping)>;

    static constexpr int watchesPerAccount = 4;
    static constexpr std::size_t openedKept = 32;

    MailIdleCoordinator(const boost::asio::any_io_executor& executor, MailStore store, ServerLookup server,
                        std::shared_ptr<AccountHealth> health, Clock& clock, SyncFolder sync,
                        FolderWatch::Maker makeWatch);

    // The folders the user has just opened, newest first; then the watches follow.
    boost::asio::awaitable<void> noteOpened(std::vector<std::int64_t> folderIDs);
    // Brings the running watches in line with the wanted ones: new ones start before stale ones stop.
    boost::asio::awaitable<void> apply();
    // Lets every watch go; nothing starts again afterwards.
    boost::asio::awaitable<void> stopAll();

    // The watched folder ids, ascending: for tests and the log.
    boost::asio::awaitable<std::vector<std::int64_t>> watchedFolders() const;

private:
    struct Watch {
        std::shared_ptr<FolderWatch> session;
        std::uint64_t token; // tells this watch's reports from those of an earlier watch of the folder
    };
    struct Wanted {
        AccountRecord account;
        FolderRecord folder;
        bool isInbox;
    };

    boost::asio::awaitable<std::map<std::int64_t, Wanted>> wantedWatches() const;
    Watch makeWatch(const Wanted& wanted);
    boost::asio::awaitable<void> handle(IdleReport report, FolderRecord folder, std::int64_t accountID,
                                        std::uint64_t token, bool isInbox);
    boost::asio::awaitable<void> refresh(const FolderRecord& folder);
    static boost::asio::awaitable<void> stop(std::vector<std::shared_ptr<FolderWatch>> sessions,
                                             boost::asio::any_io_executor executor);

    Actor actor_;
    MailStore store_;
    ServerLookup server_;
    std::shared_ptr<AccountHealth> health_;
    Clock* clock_;
    SyncFolder sync_;
    FolderWatch::Maker makeWatch_;
    std::vector<std::int64_t> opened_;
    std::map<std::int64_t, Watch> watches_;
    bool isStopped_ = false;
    std::uint64_t nextToken_ = 0;
};

} // namespace tolmo
