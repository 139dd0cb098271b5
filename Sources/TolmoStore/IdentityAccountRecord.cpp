/*
 * Converts the link between an identity and an account to and from its row; all three columns are
 * read as plain types, so none of them may be NULL.
 */
#include "TolmoStore/IdentityAccountRecord.h"

#include "TolmoStore/RecordColumns.h"

namespace tolmo {

Arguments IdentityAccountRecord::columnValues() const {
    return {columnValue(identityID), columnValue(accountID), columnValue(canSend)};
}

IdentityAccountRecord IdentityAccountRecord::decode(const Row& row) {
    const RecordColumns columns(row);
    IdentityAccountRecord record;
    record.identityID = columns.get<std::int64_t>("identityID");
    record.accountID = columns.get<std::int64_t>("accountID");
    record.canSend = columns.get<bool>("canSend");
    return record;
}

} // namespace tolmo
