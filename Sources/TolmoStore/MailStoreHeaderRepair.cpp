// Copies stored without their header fields, found and given the header fetched again.
#include "TolmoStore/Database/RecordRows.h"
#include "TolmoStore/MailStore.h"
#include "TolmoStore/Schema/MailDatabase.h"
#include "TolmoStore/TreeTransaction.h"

namespace tolmo {
namespace {

// Not one header field read: what a copy stored from an answer without its header holds. Real mail always
// has one of them, so a message that matches is asked for again at each opening of its folder, which costs
// one small fetch should a server really hold such a message.
constexpr const char* holdsNoHeaderField =
    "message.subject = '' AND message.senderAddress = '' AND message.senderName IS NULL AND "
    "message.recipients = '' AND message.copyRecipients = '' AND message.messageIDHeader IS NULL AND "
    "message.\"references\" IS NULL";

bool holdsNoHeader(std::int64_t messageID, Connection& db) {
    static const std::string sql =
        std::string("SELECT COUNT(*) FROM message WHERE id = ? AND ") + holdsNoHeaderField;
    return db.fetchValue<std::int64_t>(sql, messageID).value_or(0) != 0;
}

// The fields of the fetched header over a message that had none; what the message knew already stays.
MessageRecord completed(const MessageRecord& blank, const IncomingPlacement& p, std::string identity) {
    MessageRecord message(blank.accountID, std::move(identity), blank.threadID ? blank.threadID : p.threadID,
                          p.headers, p.sentAt, p.size > 0 ? p.size : blank.size,
                          blank.hasAttachments ? blank.hasAttachments : p.hasAttachments);
    message.id = blank.id;
    message.preview = blank.preview;
    message.byteState = blank.byteState;
    return message;
}

} // namespace

boost::asio::awaitable<std::vector<std::int64_t>> MailStore::blankCopies(std::int64_t folderID) const {
    return database_->writer().read([folderID](Connection& db) {
        static const std::string sql =
            std::string(
                "SELECT placement.uid FROM placement JOIN message ON message.id = placement.messageID "
                "WHERE placement.folderID = ? AND placement.isLeaving = 0 AND ") +
            holdsNoHeaderField + " ORDER BY placement.uid";
        return db.fetchAll(
            sql, [](const Row& row) { return row.get<std::int64_t>(0); }, folderID);
    });
}

boost::asio::awaitable<void> MailStore::completeHeaders(std::vector<IncomingPlacement> placements,
                                                        std::int64_t folderID, ListedUIDs listed) const {
    auto work = [placements = std::move(placements), folderID,
                 listed = std::move(listed)](Connection& db, const MailTree& tree) {
        auto folder = RecordRows::fetchOne<FolderRecord>(db, folderID);
        if (!folder)
            return;
        const auto names = identities(placements, *folder, listed.get(), db);
        for (std::size_t i = 0; i < placements.size() && i < names.size(); ++i) {
            const IncomingPlacement& p = placements[i];
            auto rows = RecordRows::fetchAll<PlacementRecord>(db, "WHERE folderID = ? AND uid = ?",
                                                              {folderID, p.uid});
            if (rows.empty() || !holdsNoHeader(rows.front().messageID, db))
                continue;
            PlacementRecord& row = rows.front();
            const auto blank = RecordRows::fetchOne<MessageRecord>(db, row.messageID);
            if (!blank)
                continue;
            std::int64_t messageID = *blank->id;
            const auto other = db.fetchValue<std::int64_t>(
                "SELECT id FROM message WHERE accountID = ? AND identity = ? AND id <> ?", folder->accountID,
                names[i], messageID);
            if (other) {
                // The header names a message held already: the copy is one of its copies.
                row.messageID = *other;
                RecordRows::update(db, row);
                pruneOrphans({messageID}, db);
                messageID = *other;
                settle(messageID, db, tree);
            } else {
                RecordRows::update(db, completed(*blank, p, names[i]));
            }
            if (holdsNoHeader(messageID, db))
                if (auto held = RecordRows::fetchOne<MessageRecord>(db, messageID))
                    RecordRows::update(db, completed(*held, p, held->identity));
            if (settle(messageID, db, tree) != ByteState::none || !p.headerBlock)
                continue;
            std::vector<MailTree::Placement> places;
            for (const auto& file : placedFiles(messageID, db))
                places.push_back(file.file);
            tree.write(*p.headerBlock, true, places, p.size);
            setByteState(ByteState::headers, messageID, db);
        }
    };
    co_await writeWithTree(*database_, tree_, std::move(work));
}

} // namespace tolmo
