/*
 * Turns the mail tables into observed streams: accounts, one account's folders with their counts,
 * and message lists for a folder or a role. Each stream gives observeValues the database's writer
 * and a closure that fetches the whole value. Both message streams share one helper, which counts
 * the matching copies up to a bound and then picks the join order for the list.
 */
#include "TolmoStore/Database/RecordRows.h"
#include "TolmoStore/Database/ValueObservation.h"
#include "TolmoStore/MailStore.h"
#include "TolmoStore/MailStoreQueries.h"
#include "TolmoStore/Schema/MailDatabase.h"

#include <map>

namespace tolmo {
namespace {

std::vector<MessageEntry> messageList(Connection& db, std::string_view condition,
                                      const DatabaseValue& argument, int limit) {
    using namespace MailStoreQueries;
    // With 5000 copies the list is still sorted; 5001 or more all count as 5001 here and walk the
    // index. Counting inside the fetch lets the plan follow the number of copies at each run.
    const auto copies = db.fetchValue<std::int64_t>(boundedCount(condition), argument).value_or(0);
    const auto plan = copies > largestSortedList ? ListPlan::walkSentAt : ListPlan::sortCopies;
    return db.fetchAll(messageList(condition, plan), &MessageEntry::decode,
                       Arguments{argument, std::int64_t(limit)});
}

} // namespace

std::string MailStoreQueries::messageList(std::string_view condition, ListPlan plan) {
    // CROSS JOIN fixes the outer loop: message, in the order of its sentAt index, or the folder's copies.
    const char* tables =
        plan == ListPlan::walkSentAt
            ? " FROM message CROSS JOIN placement ON placement.messageID = message.id WHERE "
            : " FROM placement CROSS JOIN message ON message.id = placement.messageID WHERE ";
    // The condition is pasted in as SQL text, so values must come through its placeholder. It
    // stands before LIMIT, so its argument is bound first.
    return "SELECT " + MessageEntry::selectColumns() + tables + std::string(condition) +
           " AND placement.isLeaving = 0 ORDER BY message.sentAt DESC LIMIT ?";
}

std::string MailStoreQueries::boundedCount(std::string_view condition) {
    return "SELECT COUNT(*) FROM (SELECT 1 FROM placement WHERE " + std::string(condition) + " LIMIT " +
           std::to_string(largestSortedList + 1) + ")";
}

AsyncStream<std::vector<AccountRecord>> MailStore::observeAccounts() const {
    return observeValues<std::vector<AccountRecord>>(database_->writer(), [](Connection& db) {
        return AccountRecord::ordered(RecordRows::fetchAll<AccountRecord>(db));
    });
}

AsyncStream<std::vector<FolderSummary>> MailStore::observeFolders(std::int64_t accountID) const {
    return observeValues<std::vector<FolderSummary>>(database_->writer(), [accountID](Connection& db) {
        auto folders = RecordRows::fetchAll<FolderRecord>(db, "WHERE accountID = ?", {accountID});
        std::map<std::int64_t, int> totals;
        for (auto [folderID, total] : db.fetchAll(
                 "SELECT placement.folderID, COUNT(*) AS total\n"
                 "FROM placement\n"
                 "JOIN folder ON folder.id = placement.folderID\n"
                 "WHERE folder.accountID = ? AND placement.isLeaving = 0\n"
                 "GROUP BY placement.folderID",
                 [](const Row& row) { return std::pair(row.get<std::int64_t>(0), row.get<int>(1)); },
                 accountID))
            totals[folderID] = total;
        std::vector<FolderSummary> summaries;
        for (auto& folder : folders) {
            // The grouped query has no row for a folder without staying copies, so a missing entry
            // means 0. Unread is the server's stored count, not taken from these rows, and can
            // exceed the total.
            const int total = folder.id && totals.contains(*folder.id) ? totals[*folder.id] : 0;
            const int unread = folder.serverUnread.value_or(0);
            summaries.push_back({std::move(folder), unread, total});
        }
        return summaries;
    });
}

AsyncStream<std::vector<MessageEntry>> MailStore::observeMessages(std::int64_t folderID, int limit) const {
    return observeValues<std::vector<MessageEntry>>(database_->writer(), [folderID, limit](Connection& db) {
        return messageList(db, "placement.folderID = ?", folderID, limit);
    });
}

AsyncStream<std::vector<MessageEntry>> MailStore::observeMessages(FolderRole role, int limit) const {
    return observeValues<std::vector<MessageEntry>>(database_->writer(), [role, limit](Connection& db) {
        // No account is matched, so folders of this role from all accounts merge into one list. A
        // message with copies in two of them appears twice.
        return messageList(db, "placement.folderID IN (SELECT id FROM folder WHERE role = ?)",
                           std::string(rawValue(role)), limit);
    });
}

} // namespace tolmo
