// Arrival dates given to messages stored before the store kept them.
#include "TolmoStore/MailStore.h"
#include "TolmoStore/Schema/MailDatabase.h"

namespace tolmo {

boost::asio::awaitable<std::vector<std::int64_t>> MailStore::undatedCopies(std::int64_t folderID) const {
    return database_->writer().read([folderID](Connection& db) {
        // The date belongs to the message, not the copy: a message with two copies in the folder
        // is listed under both UIDs, and dating either one clears both.
        return db.fetchAll(
            "SELECT placement.uid FROM placement JOIN message ON message.id = placement.messageID\n"
            "WHERE placement.folderID = ? AND placement.isLeaving = 0 AND message.arrivedAt IS NULL\n"
            "ORDER BY placement.uid",
            [](const Row& row) { return row.get<std::int64_t>(0); }, folderID);
    });
}

boost::asio::awaitable<void> MailStore::recordArrivals(std::map<std::int64_t, double> arrivals,
                                                       std::int64_t folderID) const {
    // One transaction covers the whole map, so an error undoes every date. A UID without a copy
    // here makes the subquery NULL and changes nothing. With 100 stored, 90 is ignored and 120
    // replaces it. Leaving copies are dated too.
    return database_->writer().write([arrivals = std::move(arrivals), folderID](Connection& db) {
        // The latest arrival of any copy, as when a copy is stored.
        for (const auto& [uid, arrivedAt] : arrivals)
            db.execute("UPDATE message SET arrivedAt = ?\n"
                       "WHERE id = (SELECT messageID FROM placement WHERE folderID = ? AND uid = ?)\n"
                       "AND (arrivedAt IS NULL OR arrivedAt < ?)",
                       arrivedAt, folderID, uid, arrivedAt);
    });
}

} // namespace tolmo
