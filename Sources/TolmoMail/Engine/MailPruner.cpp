/*
 * Compares what the store holds with what the server lists or the cache window covers, and has the
 * store drop the difference. Removing copies errs towards keeping: a UID must be missing from the
 * listing, lie within the range the listing covers and be denied by a second question to the
 * server. Shrinking old messages to their header block deletes no message, only its body bytes.
 */
#include "TolmoMail/Engine/MailPruner.h"

#include "TolmoCommon/Log.h"
#include "TolmoMIME/MIMEPart.h"
#include "TolmoPlatform/Cancellation.h"

#include <chrono>

namespace tolmo {

namespace asio = boost::asio;

namespace {

const Log log{"MailPruner"};

} // namespace

// With 3, 5 and 9 held, 5 and 7 listed and a server count of 10, the listing is a window from 5
// up: 9 is gone and 3 is kept. With a server count of 2 the listing is complete, so 3 goes too.
std::vector<std::int64_t> MailPruner::vanished(const std::set<std::int64_t>& held,
                                               const std::set<std::int64_t>& listed,
                                               std::int64_t serverCount) {
    if (listed.empty())
        return serverCount > 0 ? std::vector<std::int64_t>{}
                               : std::vector<std::int64_t>(held.begin(), held.end());
    bool complete = std::int64_t(listed.size()) >= serverCount;
    // The set is sorted and not empty here, so its first element is the lowest UID.
    std::int64_t lowest = *listed.begin();
    std::vector<std::int64_t> gone;
    for (std::int64_t uid : held)
        if (!listed.contains(uid) && (complete || uid >= lowest))
            gone.push_back(uid);
    return gone;
}

asio::awaitable<void> MailPruner::pruneVanished(FolderRecord folder, std::set<std::int64_t> held,
                                                std::set<std::int64_t> listed, std::int64_t serverCount,
                                                StillHeld stillHeld) const {
    if (!folder.id)
        co_return;
    if (listed.empty() && serverCount > 0)
        log.notice({"empty window answer for a folder holding ", logPublic(serverCount),
                    " messages, nothing pruned: ", logPrivate(folder.path)});
    auto gone = vanished(held, listed, serverCount);
    if (!gone.empty()) {
        // Asked only about the candidates, so a folder with nothing missing costs no extra
        // request.
        auto there = co_await stillHeld(gone);
        std::erase_if(gone, [&there](std::int64_t uid) { return there.contains(uid); });
    }
    // Taken before the move below empties the vector.
    auto count = gone.size();
    co_await store_.removePlacements(std::move(gone), *folder.id);
    if (count > 0)
        log.notice(
            {"removed ", logPublic(count), " messages no longer on the server: ", logPrivate(folder.path)});
}

asio::awaitable<void> MailPruner::pruneVanishedFolders(std::vector<std::string> listed,
                                                       std::int64_t accountID) const {
    if (listed.empty()) {
        log.notice("the server listed no folders, none removed");
        co_return;
    }
    auto removed =
        co_await store_.removeFolders(std::set<std::string>(listed.begin(), listed.end()), accountID);
    if (!removed.empty())
        log.notice({"removed ", logPublic(removed.size()), " folders the server no longer lists"});
}

asio::awaitable<void> MailPruner::pruneOrphans(std::int64_t accountID) const {
    int removed = co_await store_.removeOrphans(accountID);
    if (removed > 0)
        log.notice({"removed ", logPublic(removed), " messages no folder holds"});
}

// Without a window start there is no limit, and every message keeps its bytes.
asio::awaitable<void> MailPruner::pruneBytesOutsideWindow(std::int64_t accountID) const {
    auto since = depth_.arrivedSince();
    if (!since)
        co_return;
    double sentBefore = std::chrono::duration<double>(since->time_since_epoch()).count();
    auto ids = co_await store_.messagesHeldWhole(accountID, sentBefore);
    int count = 0;
    for (std::int64_t id : ids) {
        // Checked between messages, so a cancelled run leaves finished ones reduced and the rest
        // whole for a later run.
        co_await checkCancellation();
        auto bytes = co_await store_.rawMessage(id);
        // The message may have gone since the ids were listed.
        if (!bytes)
            continue;
        co_await store_.replaceWithHeaderBlock(MIMEPart::headerBlock(*bytes), id);
        ++count;
    }
    if (count > 0)
        log.notice({"kept only the header blocks of ", logPublic(count), " messages outside the window"});
}

} // namespace tolmo
