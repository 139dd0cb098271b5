/*
 * Converts a task list between its struct and its database row, writing values by position and
 * reading them back by column name.
 */
#include "TolmoStore/TaskListRecord.h"

#include "TolmoStore/Database/Row.h"

namespace tolmo {

TaskListRecord::TaskListRecord(std::int64_t accountID, std::string googleID, std::string name)
    : accountID(accountID), googleID(std::move(googleID)), name(std::move(name)) {}

Arguments TaskListRecord::columnValues() const {
    // A record without an id binds NULL here; the order must follow `columnNames`, since the
    // values carry no names.
    return {id ? DatabaseValue(*id) : DatabaseValue(nullptr), DatabaseValue(accountID),
            DatabaseValue(googleID), DatabaseValue(name)};
}

TaskListRecord TaskListRecord::decode(const Row& row) {
    TaskListRecord record;
    record.id = row.get<std::optional<std::int64_t>>("id");
    record.accountID = row.get<std::int64_t>("accountID");
    record.googleID = row.get<std::string>("googleID");
    record.name = row.get<std::string>("name");
    return record;
}

} // namespace tolmo
