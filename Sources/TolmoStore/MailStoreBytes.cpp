#include "TolmoStore/Database/RecordRows.h"
#include "TolmoStore/MailStore.h"
#include "TolmoStore/MessageFileRead.h"
#include "TolmoStore/Schema/MailDatabase.h"
#include "TolmoStore/TreeTransaction.h"

#include <algorithm>

namespace tolmo {
namespace {

std::vector<MailTree::Placement> placesOf(std::int64_t messageID, Connection& db) {
    std::vector<MailTree::Placement> places;
    for (auto& file : MailStore::placedFiles(messageID, db))
        places.push_back(std::move(file.file));
    return places;
}

std::optional<ByteState> byteStateOf(std::int64_t messageID, Connection& db) {
    auto message = RecordRows::fetchOne<MessageRecord>(db, messageID);
    if (!message)
        return std::nullopt;
    return message->byteState;
}

void markWhole(std::int64_t messageID, const std::string& preview, bool hasAttachments, Connection& db) {
    db.execute("UPDATE message SET byteState = ?, preview = ?, hasAttachments = ? WHERE id = ?",
               rawValue(ByteState::full), preview, hasAttachments, messageID);
}

} // namespace

boost::asio::awaitable<std::optional<std::vector<std::uint8_t>>>
MailStore::rawMessage(std::int64_t messageID) const {
    return database_->writer().read(
        [messageID, tree = tree_](Connection& db) -> std::optional<std::vector<std::uint8_t>> {
            if (byteStateOf(messageID, db) != ByteState::full)
                return std::nullopt;
            for (const auto& file : placedFiles(messageID, db)) {
                if (tree.state(file.file) != ByteState::full)
                    continue;
                // Only the whole file will do: when it went between the test and the read (a pruning turned
                // the message back into its header block), the header block is no stand-in for the message;
                // the next copy is tried, then none is given.
                if (auto bytes = readMessageFile(tree.fileURL(file.file, false)))
                    return bytes;
            }
            return std::nullopt;
        });
}

boost::asio::awaitable<void> MailStore::storeMessage(std::vector<std::uint8_t> bytes, std::string preview,
                                                     bool hasAttachments, std::int64_t messageID) const {
    std::vector<WholeMessage> one;
    one.push_back({std::move(bytes), std::move(preview), hasAttachments, messageID});
    return storeMessages(std::move(one));
}

boost::asio::awaitable<void> MailStore::storeMessages(std::vector<WholeMessage> messages) const {
    return writeWithTree(
        *database_, tree_, [messages = std::move(messages)](Connection& db, const MailTree& tree) {
            std::vector<std::vector<MailTree::Placement>> places;
            std::vector<MailTree::Content> contents;
            for (const auto& message : messages) {
                places.push_back(placesOf(message.messageID, db));
                if (!places.back().empty())
                    contents.push_back({message.bytes, std::nullopt});
            }
            if (contents.empty())
                return;
            // All staged below the first account: one flush for the batch, and a hard link reaches any
            // folder.
            const auto first =
                std::find_if(places.begin(), places.end(), [](const auto& p) { return !p.empty(); });
            const auto staged = tree.stage(contents, first->front().folder.account);
            std::size_t next = 0;
            for (std::size_t i = 0; i < messages.size(); ++i) {
                if (places[i].empty())
                    continue;
                tree.place(staged[next++], false, places[i]);
                markWhole(messages[i].messageID, messages[i].preview, messages[i].hasAttachments, db);
            }
        });
}

boost::asio::awaitable<void> MailStore::storeMessage(const IncomingMessageFile& file, std::string preview,
                                                     bool hasAttachments, std::int64_t messageID) const {
    return writeWithTree(*database_, tree_,
                         [&file, preview = std::move(preview), hasAttachments,
                          messageID](Connection& db, const MailTree& tree) {
                             const auto places = placesOf(messageID, db);
                             if (places.empty())
                                 return;
                             const auto staged = tree.stage(file, places.front().folder.account);
                             tree.place(staged[0], false, places);
                             markWhole(messageID, preview, hasAttachments, db);
                         });
}

boost::asio::awaitable<std::vector<std::int64_t>> MailStore::messagesHeldWhole(std::int64_t accountID,
                                                                               double sentBefore) const {
    return database_->writer().read([accountID, sentBefore](Connection& db) {
        return db.fetchAll(
            "SELECT id FROM message\nWHERE accountID = ? AND byteState = ? AND COALESCE(arrivedAt, sentAt) < ?\n"
            "ORDER BY sentAt",
            [](const Row& row) { return row.get<std::int64_t>(0); }, accountID, rawValue(ByteState::full),
            sentBefore);
    });
}

boost::asio::awaitable<void> MailStore::replaceWithHeaderBlock(std::vector<std::uint8_t> block,
                                                               std::int64_t messageID) const {
    return writeWithTree(*database_, tree_,
                         [block = std::move(block), messageID](Connection& db, const MailTree& tree) {
                             const auto message = RecordRows::fetchOne<MessageRecord>(db, messageID);
                             if (!message || message->byteState != ByteState::full)
                                 return;
                             tree.write(block, true, placesOf(messageID, db), message->size);
                             setByteState(ByteState::headers, messageID, db);
                         });
}

boost::asio::awaitable<std::vector<MessageEntry>>
MailStore::messagesLackingBytes(std::int64_t accountID, std::optional<double> sentSince, int limit) const {
    return database_->writer().read([accountID, sentSince, limit](Connection& db) {
        // Each message by its first copy that is not leaving and whose folder has a directory. A message
        // whose copies all lie in folders without one has nowhere to keep its bytes: listing it would have
        // the backfill fetch it again and again for nothing, so it is left out. The messages are walked
        // newest first along the index on sentAt, so a large backlog costs no more than the limit.
        std::string sql =
            "SELECT " + MessageEntry::selectColumns() +
            " FROM message INDEXED BY message_sentAt CROSS JOIN placement ON placement.id = (\n"
            "    SELECT MIN(p.id) FROM placement p JOIN folder f ON f.id = p.folderID\n"
            "    WHERE p.messageID = message.id AND p.isLeaving = 0 AND f.directory IS NOT NULL)\n"
            "WHERE message.accountID = ? AND message.byteState != ? ";
        Arguments arguments{accountID, std::string(rawValue(ByteState::full))};
        if (sentSince) {
            sql += "AND COALESCE(message.arrivedAt, message.sentAt) >= ? ";
            arguments.insert(arguments.end(), *sentSince);
        }
        sql += "ORDER BY message.sentAt DESC LIMIT ?";
        arguments.insert(arguments.end(), std::int64_t(limit));
        return db.fetchAll(sql, &MessageEntry::decode, arguments);
    });
}

} // namespace tolmo
