/*
 * Converts an identity to and from its row, writing the values by position in the order of
 * `columnNames` and reading them by name.
 */
#include "TolmoStore/IdentityRecord.h"

#include "TolmoStore/RecordColumns.h"

namespace tolmo {

Arguments IdentityRecord::columnValues() const {
    return {columnValue(id), columnValue(address), columnValue(displayName),
            columnValue(defaultSendAccountID), columnValue(preferSameAccountForReply)};
}

IdentityRecord IdentityRecord::decode(const Row& row) {
    const RecordColumns columns(row);
    IdentityRecord record;
    // Read as optional, like the display name and the default account, so NULL becomes an absent
    // value; the address and the reply preference are required.
    record.id = columns.get<std::optional<std::int64_t>>("id");
    record.address = columns.get<std::string>("address");
    record.displayName = columns.get<std::optional<std::string>>("displayName");
    record.defaultSendAccountID = columns.get<std::optional<std::int64_t>>("defaultSendAccountID");
    record.preferSameAccountForReply = columns.get<bool>("preferSameAccountForReply");
    return record;
}

} // namespace tolmo
