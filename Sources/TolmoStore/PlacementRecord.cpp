/*
 * Turns a placement into the values of its row by position, and reads one back from a row by
 * column name.
 */
#include "TolmoStore/PlacementRecord.h"

#include "TolmoStore/RecordColumns.h"

namespace tolmo {

// The order must stay that of columnNames: the last four values all become 0 or 1, so the compiler
// would not notice a swap among them.
Arguments PlacementRecord::columnValues() const {
    return {columnValue(id),     columnValue(messageID), columnValue(folderID),   columnValue(uid),
            columnValue(isSeen), columnValue(isFlagged), columnValue(isAnswered), columnValue(isLeaving)};
}

PlacementRecord PlacementRecord::decode(const Row& row) {
    const RecordColumns columns(row);
    PlacementRecord record;
    record.id = columns.get<std::optional<std::int64_t>>("id");
    record.messageID = columns.get<std::int64_t>("messageID");
    record.folderID = columns.get<std::int64_t>("folderID");
    record.uid = columns.get<std::int64_t>("uid");
    record.isSeen = columns.get<bool>("isSeen");
    record.isFlagged = columns.get<bool>("isFlagged");
    record.isAnswered = columns.get<bool>("isAnswered");
    record.isLeaving = columns.get<bool>("isLeaving");
    return record;
}

} // namespace tolmo
