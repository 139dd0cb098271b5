/*
 * Converts a folder between its struct and a database row. Writing yields values by position and
 * reading looks columns up by name, so only the write side depends on the order of `columnNames`.
 */
#include "TolmoStore/FolderRecord.h"

#include "TolmoStore/RecordColumns.h"

#include <utility>

namespace tolmo {

// Leaves the id, the directory and the server's sync values absent. In the initialiser list the
// moved names are the parameters, which hide the members of the same name.
FolderRecord::FolderRecord(std::int64_t accountID, std::string path, std::string name,
                           std::optional<std::string> delimiter, std::optional<FolderRole> role,
                           bool isSelectable)
    : accountID(accountID), path(std::move(path)), name(std::move(name)), delimiter(std::move(delimiter)),
      role(role), isSelectable(isSelectable) {}

// The order must follow `columnNames` exactly: swapping two values of one type, such as
// `serverCount` and `serverUnread`, would still compile but store each in the other's column.
Arguments FolderRecord::columnValues() const {
    return {columnValue(id),           columnValue(accountID),    columnValue(path),
            columnValue(name),         columnValue(delimiter),    columnValue(role),
            columnValue(isSelectable), columnValue(uidValidity),  columnValue(syncedAt),
            columnValue(directory),    columnValue(uidNext),      columnValue(highestModSeq),
            columnValue(serverCount),  columnValue(serverUnread), columnValue(mailboxID)};
}

FolderRecord FolderRecord::decode(const Row& row) {
    const RecordColumns columns(row);
    FolderRecord record;
    // Optional types let NULL through as an absent value; `accountID`, `path`, `name` and
    // `isSelectable` are read as plain types and so must be present.
    record.id = columns.get<std::optional<std::int64_t>>("id");
    record.accountID = columns.get<std::int64_t>("accountID");
    record.path = columns.get<std::string>("path");
    record.name = columns.get<std::string>("name");
    record.delimiter = columns.get<std::optional<std::string>>("delimiter");
    record.role = columns.getOptionalCase<FolderRole>("role");
    record.isSelectable = columns.get<bool>("isSelectable");
    record.uidValidity = columns.get<std::optional<std::int64_t>>("uidValidity");
    record.syncedAt = columns.get<std::optional<double>>("syncedAt");
    record.directory = columns.get<std::optional<std::string>>("directory");
    record.uidNext = columns.get<std::optional<std::int64_t>>("uidNext");
    record.highestModSeq = columns.get<std::optional<std::int64_t>>("highestModSeq");
    record.serverCount = columns.get<std::optional<int>>("serverCount");
    record.serverUnread = columns.get<std::optional<int>>("serverUnread");
    record.mailboxID = columns.get<std::optional<std::string>>("mailboxID");
    return record;
}

} // namespace tolmo
