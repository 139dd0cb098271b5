#pragma once

#include "TolmoMail/Engine/CacheDepth.h"
#include "TolmoStore/FolderRecord.h"
#include "TolmoStore/MailStore.h"

#include <boost/asio/awaitable.hpp>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace tolmo {

// Takes out of the store what the server or the cache window no longer covers. Decides what goes and logs
// it; every removal is the store's. Each store error ends the operation and reaches the caller.
class MailPruner {
public:
    // Those of the given UIDs the server's folder still holds.
    using StillHeld =
        std::function<boost::asio::awaitable<std::set<std::int64_t>>(std::vector<std::int64_t>)>;

    MailPruner(MailStore store, CacheDepth depth) : store_(std::move(store)), depth_(std::move(depth)) {}

    // The copies the server no longer lists, as `vanished` decides, less those `stillHeld` finds on the
    // server: a message moved into the folder keeps its old internal date, so a window search leaves it out
    // although it is there.
    boost::asio::awaitable<void> pruneVanished(FolderRecord folder, std::set<std::int64_t> held,
                                               std::set<std::int64_t> listed, std::int64_t serverCount,
                                               StillHeld stillHeld) const;
    // The folders the listing leaves out; an empty listing removes none.
    boost::asio::awaitable<void> pruneVanishedFolders(std::vector<std::string> listed,
                                                      std::int64_t accountID) const;
    boost::asio::awaitable<void> pruneOrphans(std::int64_t accountID) const;
    // Whole messages sent before the window keep only their header block.
    boost::asio::awaitable<void> pruneBytesOutsideWindow(std::int64_t accountID) const;

    // Ascending. A listing shorter than the server's count is a window: the held UIDs below its lowest UID
    // lie outside the window, not off the server. An empty listing of a non-empty folder removes nothing.
    static std::vector<std::int64_t> vanished(const std::set<std::int64_t>& held,
                                              const std::set<std::int64_t>& listed, std::int64_t serverCount);

private:
    MailStore store_;
    CacheDepth depth_;
};

} // namespace tolmo
