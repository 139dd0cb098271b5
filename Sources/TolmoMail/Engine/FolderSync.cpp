/*
 * Reconciles the store's copies of one folder with what the server lists, by comparing sets of
 * UIDs. `run` takes the window's UIDs from the server and the held ones from the store: listed but
 * not held is fetched, held has its flags refreshed, held but not listed goes to the pruner. The
 * session is stateful: `run` examines the folder first, and the later searches and fetches name no
 * folder, so they act on the one examined. The private methods are steps of `run` and count on
 * that. Long UID lists go out in pieces.
 */
#include "TolmoMail/Engine/FolderSync.h"

#include "TolmoMIME/AttachmentRule.h"
#include "TolmoMail/Engine/MessageHeaderFieldsReading.h"
#include "TolmoPlatform/Cancellation.h"
#include "TolmoPlatform/Task.h"
#include "TolmoStore/MessageIdentity.h"

#include <algorithm>
#include <boost/asio/this_coro.hpp>
#include <climits>
#include <functional>

namespace tolmo {

namespace asio = boost::asio;

namespace {

// The system clock counts from 1970, and a duration in double keeps the fractions of a second.
double secondsSince1970(std::chrono::system_clock::time_point date) {
    return std::chrono::duration<double>(date.time_since_epoch()).count();
}

std::optional<std::int64_t> signedThreadID(std::optional<std::uint64_t> id) {
    if (!id)
        return std::nullopt;
    // The bit pattern is kept, not the value: an id of 2^63 or more turns negative, as
    // 18446744073709551615 becomes -1. Casting back to unsigned gives the same id again.
    return static_cast<std::int64_t>(*id);
}

int clampedCount(std::int64_t count) {
    // Clamped before narrowing, so -1 becomes 0 and a count beyond the int range becomes INT_MAX
    // instead of wrapping.
    return int(std::clamp<std::int64_t>(count, 0, INT_MAX));
}

std::optional<int> clampedCount(std::optional<std::int64_t> count) {
    if (!count)
        return std::nullopt;
    return clampedCount(*count);
}

// Consecutive pieces of at most `size` UIDs, in the given order.
std::vector<std::vector<std::int64_t>> pieces(const std::vector<std::int64_t>& uids, std::size_t size) {
    std::vector<std::vector<std::int64_t>> result;
    // 250 UIDs at a size of 100 give pieces of 100, 100 and 50; an empty list gives no piece. The
    // size must be above zero, or the loop would not advance.
    for (std::size_t start = 0; start < uids.size(); start += size)
        result.emplace_back(uids.begin() + start, uids.begin() + std::min(uids.size(), start + size));
    return result;
}

// Those of the stored copies' UIDs the window lists, newest first in pieces of at most `size`.
std::vector<std::vector<std::int64_t>>
listedNewestFirst(std::vector<std::int64_t> uids, const std::set<std::int64_t>& listed, std::size_t size) {
    // Filtered before cutting, so the pieces are full and no fetch is spent on copies outside the
    // window. A mailbox gives out rising UIDs, so descending order is newest first.
    std::erase_if(uids, [&listed](std::int64_t uid) { return !listed.contains(uid); });
    std::sort(uids.begin(), uids.end(), std::greater<>());
    return pieces(uids, size);
}

std::vector<std::int64_t> heldUIDs(const MailStore::FlagChanges& stored) {
    std::vector<std::int64_t> uids;
    uids.reserve(stored.size());
    for (const auto& [uid, flags] : stored)
        uids.push_back(uid);
    return uids;
}

} // namespace

FolderSyncPlan FolderSyncPlan::choose(const FolderRecord& folder, const imap::FolderStatus& examined,
                                      const MailStore::FlagChanges& held) {
    // These cases leave nothing to refresh: with no valid stored numbering the held UIDs may name
    // other messages, and with nothing held there are no flags to compare.
    if (!folder.uidValidity || FolderSync::isAnotherFolder(folder, examined) || held.empty())
        return {Fresh{}};
    // The server's value only has to exist here, since one lower than stored was already caught as
    // another folder. A stored value below 1 is no usable mark and falls through to the range.
    if (examined.highestModSeq && folder.highestModSeq && *folder.highestModSeq >= 1)
        return {ChangedSince{*folder.highestModSeq}};
    // The map is ordered and not empty here, so its ends are the lowest and highest UID. Held 3, 7
    // and 20 give 3 to 20; the answer may include UIDs in the gaps, which `updateFlags` drops.
    return {Range{held.begin()->first, held.rbegin()->first}};
}

bool FolderSync::isAnotherFolder(const FolderRecord& folder, const imap::FolderStatus& examined) {
    if (!folder.uidValidity)
        return false;
    // A value missing on either side, or a stored one below 1, proves nothing. Stored 50 against
    // 49 now counts as gone down; 50 against 50 does not.
    const auto wentDown = [](const std::optional<std::int64_t>& stored,
                             const std::optional<std::int64_t>& now) {
        return stored && now && *stored >= 1 && *now < *stored;
    };
    return *folder.uidValidity != examined.uidValidity ||
           (folder.mailboxID && examined.mailboxID && *folder.mailboxID != *examined.mailboxID) ||
           wentDown(folder.uidNext, examined.uidNext) ||
           wentDown(folder.highestModSeq, examined.highestModSeq);
}

IncomingPlacement FolderSync::incoming(const imap::FetchedMessage& message, const std::string& folderPath,
                                       std::int64_t uidValidity) {
    IncomingPlacement placement;
    placement.uid = message.uid;
    placement.flags = message.flags;
    placement.headers = MessageHeaderFieldsReading::read(message.header);
    placement.identity = MessageIdentity::of(message.gmailMessageID, placement.headers.messageIDHeader,
                                             folderPath, uidValidity, message.uid);
    placement.threadID = signedThreadID(message.gmailThreadID);
    // A message without a readable Date header is dated by its arrival; with neither, `sentAt`
    // keeps its default.
    if (placement.headers.date)
        placement.sentAt = secondsSince1970(*placement.headers.date);
    else if (message.receivedAt)
        placement.sentAt = secondsSince1970(*message.receivedAt);
    // Set from the server's own date alone, never from the Date header, so the two times stay
    // distinguishable.
    if (message.receivedAt)
        placement.arrivedAt = secondsSince1970(*message.receivedAt);
    placement.size = message.size;
    if (message.shape)
        placement.hasAttachments = AttachmentRule::hasAttachments(*message.shape);
    if (!message.header.empty())
        placement.headerBlock = message.header;
    return placement;
}

asio::awaitable<std::set<std::int64_t>> FolderSync::run(FolderRecord folder,
                                                        std::optional<imap::FolderStatus> status) {
    if (!folder.id)
        co_return std::set<std::int64_t>{};
    const std::int64_t folderID = *folder.id;
    // Must come first: it puts the session on this folder for the search and the fetches below,
    // and gives the numbering that the new copies are stored under.
    imap::FolderStatus examined = co_await session_->examine(folder.path);
    auto firstReading = co_await store_.storedFlags(folderID);
    // Chosen from the marks and flags as they stood before `open` records the new numbering. The
    // flags are read again further down, so the later steps work from what the store holds once it
    // is opened.
    FolderSyncPlan plan = FolderSyncPlan::choose(folder, examined, firstReading);
    co_await store_.open(folderID, examined.uidValidity, examined.mailboxID,
                         isAnotherFolder(folder, examined));

    auto found = co_await session_->searchUIDs(depth_.since());
    // The set puts the answer in ascending order without duplicates, as the set difference below
    // needs. It is shared because a store write running in a task of its own keeps the listing
    // alive by itself.
    const auto shared = std::make_shared<const std::set<std::int64_t>>(found.begin(), found.end());
    const std::set<std::int64_t>& listed = *shared;

    auto stored = co_await store_.storedFlags(folderID);
    std::set<std::int64_t> held;
    for (const auto& [uid, flags] : stored)
        held.insert(uid);

    bool identitiesRead = false;
    // Copies held by a folder that was never synced get identity, thread and flags from the server
    // in one go. As that covers the flags, the flag step below is skipped.
    if (!folder.syncedAt && !stored.empty()) {
        co_await readIdentities(heldUIDs(stored), folder, examined.uidValidity);
        identitiesRead = true;
    }

    std::vector<std::int64_t> fresh;
    // Both sets are sorted, which this algorithm requires. Listed 5, 8, 9 against held 5, 7, 8
    // leaves 9 to fetch; 7 is held but not listed, which is a matter for the pruner.
    std::set_difference(listed.begin(), listed.end(), held.begin(), held.end(), std::back_inserter(fresh));
    co_await fetchNew(std::move(fresh), folder, examined.uidValidity, shared);
    co_await completeBlank(folder, examined.uidValidity, shared);
    co_await dateArrivals(folder, listed);

    // `stored` dates from before the new mail was fetched. That mail came with its flags, so only
    // the older copies are compared.
    if (!identitiesRead)
        co_await updateFlags(plan, stored, folderID);

    // Lets the pruner ask the server about single UIDs over the same session: one may be missing
    // from the listing only because it lies outside the window.
    MailPruner::StillHeld confirm = [this](std::vector<std::int64_t> uids) {
        return stillHeld(std::move(uids));
    };
    co_await pruner_.pruneVanished(folder, held, listed, examined.messageCount, std::move(confirm));

    // Recorded only after the steps above have succeeded. An error on the way skips this, so
    // HIGHESTMODSEQ is not moved here past flag changes that were never stored.
    const imap::FolderStatus& counters = status ? *status : examined;
    co_await store_.recordMarks(folderID, clampedCount(counters.messageCount),
                                clampedCount(counters.unseenCount), counters.uidNext, counters.highestModSeq);
    // Last of all, since an empty sync time is what makes the next run read identities: a first
    // run that fails earlier does not set it.
    co_await store_.markSynced(folderID, secondsSince1970(now_));
    co_return listed;
}

asio::awaitable<void> FolderSync::readIdentities(std::vector<std::int64_t> held, const FolderRecord& folder,
                                                 std::int64_t uidValidity) {
    if (!folder.id)
        co_return;
    // Each piece is stored before the next is asked for, so a cancelled run keeps the pieces it
    // finished.
    for (auto& piece : pieces(held, identityPiece)) {
        co_await checkCancellation();
        auto identities = co_await session_->fetchIdentities(std::move(piece));
        std::map<std::int64_t, ServerPlacement> placements;
        for (const auto& identity : identities) {
            ServerPlacement placement;
            placement.flags = identity.flags;
            // Without a Gmail id the identity stays unset, as no header is at hand here to derive
            // one from; flags and thread are applied all the same.
            if (identity.gmailMessageID)
                placement.identity = MessageIdentity::of(identity.gmailMessageID, std::nullopt, folder.path,
                                                         uidValidity, identity.uid);
            placement.threadID = signedThreadID(identity.gmailThreadID);
            placements.insert_or_assign(identity.uid, std::move(placement));
        }
        co_await store_.applyServerPlacements(std::move(placements), *folder.id);
    }
}

asio::awaitable<void> FolderSync::fetchNew(std::vector<std::int64_t> fresh, const FolderRecord& folder,
                                           std::int64_t uidValidity, const MailStore::ListedUIDs& listed) {
    if (!folder.id)
        co_return;
    // The set difference came in ascending order; reversed, the newest mail is fetched and stored
    // first.
    std::sort(fresh.begin(), fresh.end(), std::greater<>());
    // Pieces are fetched and read while the store writes, so a first sync takes about the longer of the
    // server's time and the store's, not their sum. What arrives while a write is under way is stored by the
    // next write together, up to `mostWaiting`: the first piece shows at once, and a store slower than the
    // server pays its durable point per several pieces instead of per piece. Writes follow one another in
    // order, and what waits in memory is bounded.
    const auto executor = co_await asio::this_coro::executor;
    std::optional<Task<void>> storing;
    std::vector<IncomingPlacement> waiting;
    // At most one write runs at a time. This waits for the one before, which is also where its
    // failure comes out, and then starts the next with everything that waits.
    const auto storeWaiting = [&]() -> asio::awaitable<void> {
        if (storing)
            co_await storing->value();
        // The exchange hands the waiting copies to the task and leaves an empty list for the
        // pieces still to come, so the running write and the fetch share no vector.
        auto store = [store = store_, placements = std::exchange(waiting, {}), folderID = *folder.id,
                      listed]() mutable -> asio::awaitable<void> {
            co_await store.insert(std::move(placements), folderID, std::move(listed));
        };
        storing = Task<void>::start(executor, std::move(store));
    };
    // The server reads the next pieces' commands while it answers this one's; the session asks no more while
    // a piece waits here for the store.
    imap::MailServerSession::HeaderTaker take =
        [&](std::vector<imap::FetchedMessage> messages) -> asio::awaitable<void> {
        for (const auto& message : messages)
            waiting.push_back(incoming(message, folder.path, uidValidity));
        // With pieces of 100, the first is stored at once. While that write runs, 100, 200 and 300
        // may wait; at 400 the fetch is held here until the write is done.
        if (!storing || storing->isFinished() || waiting.size() >= mostWaiting)
            co_await storeWaiting();
    };
    std::exception_ptr failure;
    try {
        co_await session_->fetchHeaderPieces(pieces(fresh, headerPiece), headersInFlight, take);
        // The last pieces may have arrived during a write, and no further piece comes to trigger
        // theirs.
        if (!waiting.empty())
            co_await storeWaiting();
    } catch (...) {
        // Kept instead of handled here, because a coroutine may not await inside a catch block and
        // the clean-up below has to.
        failure = std::current_exception();
    }
    // A failed fetch still stores what was fetched before it and waits for that: nothing of this run goes on
    // behind its back.
    try {
        if (!waiting.empty())
            co_await storeWaiting();
        // The steps after this one read the store, so the last write has to be finished before
        // returning.
        if (storing)
            co_await storing->value();
    } catch (...) {
        // The first failure is the one reported; a later one from the clean-up does not replace
        // it.
        if (!failure)
            failure = std::current_exception();
    }
    if (failure)
        std::rethrow_exception(failure);
}

asio::awaitable<void> FolderSync::completeBlank(const FolderRecord& folder, std::int64_t uidValidity,
                                                const MailStore::ListedUIDs& listed) {
    if (!folder.id)
        co_return;
    auto blank = co_await store_.blankCopies(*folder.id);
    for (auto& piece : listedNewestFirst(std::move(blank), *listed, headerPiece)) {
        co_await checkCancellation();
        // Built the same way as new mail, through `incoming`, so completed copies get the same
        // dates and identity rules.
        auto placements = co_await headersOf(std::move(piece), folder, uidValidity);
        co_await store_.completeHeaders(std::move(placements), *folder.id, listed);
    }
}

asio::awaitable<void> FolderSync::dateArrivals(const FolderRecord& folder,
                                               const std::set<std::int64_t>& listed) {
    if (!folder.id)
        co_return;
    auto undated = co_await store_.undatedCopies(*folder.id);
    for (auto& piece : listedNewestFirst(std::move(undated), listed, identityPiece)) {
        co_await checkCancellation();
        const auto dates = co_await session_->fetchArrivals(std::move(piece));
        std::map<std::int64_t, double> arrivals;
        // Only UIDs the server answered with a date get into the map; the others are not touched.
        for (const auto& [uid, date] : dates)
            arrivals.emplace(uid, secondsSince1970(date));
        co_await store_.recordArrivals(std::move(arrivals), *folder.id);
    }
}

asio::awaitable<std::vector<IncomingPlacement>>
FolderSync::headersOf(std::vector<std::int64_t> uids, const FolderRecord& folder, std::int64_t uidValidity) {
    auto messages = co_await session_->fetchHeaders(std::move(uids));
    std::vector<IncomingPlacement> placements;
    placements.reserve(messages.size());
    for (const auto& message : messages)
        placements.push_back(incoming(message, folder.path, uidValidity));
    co_return placements;
}

asio::awaitable<void> FolderSync::updateFlags(FolderSyncPlan plan, const MailStore::FlagChanges& stored,
                                              std::int64_t folderID) {
    MailStore::FlagChanges answered;
    // A Fresh plan matches neither case and returns without asking the server.
    if (auto* since = std::get_if<FolderSyncPlan::ChangedSince>(&plan.value))
        answered = co_await session_->fetchFlagsChangedSince(since->modSeq);
    else if (auto* range = std::get_if<FolderSyncPlan::Range>(&plan.value))
        answered = co_await session_->fetchFlagsIn(range->first, range->last);
    else
        co_return;
    MailStore::FlagChanges changed;
    for (const auto& [uid, flags] : answered) {
        // Passes on a UID only when it is held and its flags differ. UIDs without a copy, from
        // gaps in the range or from new mail, are dropped, and equal flags cause no write.
        auto known = stored.find(uid);
        if (known != stored.end() && known->second != flags)
            changed.emplace(uid, flags);
    }
    co_await store_.updateFlags(std::move(changed), folderID);
}

asio::awaitable<std::set<std::int64_t>> FolderSync::stillHeld(std::vector<std::int64_t> uids) {
    std::set<std::int64_t> there;
    for (auto& piece : pieces(uids, identityPiece)) {
        co_await checkCancellation();
        // A UID fetch answers only for messages that exist, so the UIDs that come back are those
        // still there and a missing one is gone.
        auto identities = co_await session_->fetchIdentities(std::move(piece));
        for (const auto& identity : identities)
            there.insert(identity.uid);
    }
    co_return there;
}

} // namespace tolmo
