/*
 * Moves calendar records between memory and database rows, by position on the way out and by
 * column name on the way back. A newly constructed record starts shown, with no id and no sync
 * token.
 */
#include "TolmoStore/CalendarRecord.h"

#include "TolmoStore/Database/Row.h"

namespace tolmo {

CalendarRecord::CalendarRecord(std::int64_t accountID, std::string googleID, std::string name,
                               std::string colour, bool isPrimary)
    : accountID(accountID), googleID(std::move(googleID)), name(std::move(name)), colour(std::move(colour)),
      isPrimary(isPrimary), isShown(true) {}

Arguments CalendarRecord::columnValues() const {
    // An absent id or sync token is stored as NULL, and the two flags go as the integers 0 and 1.
    // The order must stay that of `columnNames`, since nothing here ties a value to its column.
    return {id ? DatabaseValue(*id) : DatabaseValue(nullptr),
            DatabaseValue(accountID),
            DatabaseValue(googleID),
            DatabaseValue(name),
            DatabaseValue(colour),
            std::int64_t(isPrimary),
            std::int64_t(isShown),
            syncToken ? DatabaseValue(*syncToken) : DatabaseValue(nullptr)};
}

CalendarRecord CalendarRecord::decode(const Row& row) {
    CalendarRecord record;
    record.id = row.get<std::optional<std::int64_t>>("id");
    record.accountID = row.get<std::int64_t>("accountID");
    record.googleID = row.get<std::string>("googleID");
    record.name = row.get<std::string>("name");
    record.colour = row.get<std::string>("colour");
    record.isPrimary = row.get<bool>("isPrimary");
    record.isShown = row.get<bool>("isShown");
    record.syncToken = row.get<std::optional<std::string>>("syncToken");
    return record;
}

} // namespace tolmo
